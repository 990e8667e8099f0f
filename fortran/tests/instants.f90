! The exact-instant functions through the sattime_instants module: the C
! API's documented examples, text both ways, GPS weeks, arithmetic and the
! bulk forms.
program instants
  use, intrinsic :: iso_c_binding, only: c_double, c_int, c_int32_t, c_int64_t, c_size_t
  use sattime_instants
  use checks, only: check, finish_checks
  implicit none
  type(sattime_instant) :: t, u, many(3)
  type(sattime_civil) :: c
  character(len=40) :: text, texts(3)
  character(len=30) :: inputs(3)
  integer(c_int) :: status, statuses(3)
  integer(c_int32_t) :: week, second
  integer(c_int64_t) :: sec, asec
  real(c_double) :: unix(3)
  integer(c_int64_t), parameter :: atto = 1000000000000000000_c_int64_t

  status = sattime_parse('2016-12-31T18:59:60.5-05:00   ', SATTIME_UTC, t)
  call check(status == 0 .and. t%sec == 1861920036_c_int64_t .and. t%asec == atto / 2, &
             'parse of the 2016 leap second through an offset')
  status = sattime_format(t, SATTIME_UTC, 'A', 3, text)
  call check(status == 0 .and. text == '2016-12-31T23:59:60.500Z', 'format in UTC')
  status = sattime_format(t, SATTIME_TAI, 'B', 0, text)
  call check(status == 0 .and. text == '2017-001T00:00:36', 'format in TAI, form B')
  status = sattime_format(t, SATTIME_UTC, 'A', 3, text(1:10))
  call check(status == -4 .and. text(1:10) == '', 'format into a short string')
  status = sattime_parse('2005-13-01', SATTIME_UTC, u)
  call check(status == SATTIME_EFIELD, 'month 13')

  ! Decimal seconds read exactly: the header's example, and a text that is none.
  status = sattime_decimal_parse('-1.25   ', sec, asec)
  call check(status == SATTIME_OK .and. sec == -2 .and. asec == 3 * atto / 4, 'decimal_parse')
  status = sattime_decimal_parse('1e5', sec, asec)
  call check(status == SATTIME_EBADTEXT .and. sec == -2, 'decimal_parse of an exponent')

  ! Civil fields on the proleptic calendar: the header's examples.
  status = sattime_civil_parse('1965-06-30T23:59:60.5+00:30:15  ', c, week)
  call check(status == SATTIME_OK .and. c%year == 1965 .and. c%month == 6 .and. c%day == 30 &
             .and. c%yday == 181 .and. c%second == 60 .and. c%asec == atto / 2 .and. &
             week == 1815, 'civil_parse with a zone of seconds')
  status = sattime_civil_format(c, 'A', 1, text)
  call check(status == SATTIME_OK .and. text == '1965-06-30T23:59:60.5', 'civil_format')
  c = sattime_civil(2005, 2, 29, 0, 0, 0, 0, 0)
  status = sattime_civil_check(c, text)
  call check(status == SATTIME_EFIELD .and. text == 'day 29 is not 01 to 28 in 2005-02', &
             'civil_check names the field')
  call check(sattime_civil_check(sattime_civil(2005, 2, 28, 0, 0, 0, 0, 0)) == SATTIME_OK, &
             'civil_check without why')

  status = sattime_to_civil(t, SATTIME_UTC, c)
  call check(status == 0 .and. c%second == 60 .and. c%yday == 366, 'to_civil second 60')
  c = sattime_civil(year=2017, month=1, day=1)
  status = sattime_from_civil(c, SATTIME_UTC, u)
  call check(status == 0 .and. u%sec == 1861920037_c_int64_t, 'from_civil')
  status = sattime_to_gps_week(u, week, second, asec)
  call check(status == 0 .and. week == 1930 .and. second == 18, 'GPS week')
  status = sattime_diff(u, t, sec, asec)
  call check(status == 0 .and. sec == 0 .and. asec == atto / 2, 'diff across the leap second')
  status = sattime_add(t, 0_c_int64_t, atto / 2, u)
  call check(status == 0 .and. sattime_to_unix(u) == 1483228800.0_c_double, 'add, to_unix')
  status = sattime_from_tai93(0.25_c_double, u)
  call check(status == 0 .and. u%sec == 1104537627_c_int64_t .and. &
             sattime_to_tai93(u) == 0.25_c_double, 'TAI93 both ways')

  inputs = [character(len=30) :: '2016-12-31T23:59:60Z', '2017-001', 'bad']
  status = sattime_parse_n(inputs, SATTIME_UTC, many, statuses)
  call check(status == -1 .and. all(statuses == [0, 0, -1]) .and. &
             many(2)%sec == 1861920037_c_int64_t, 'parse_n of blank-padded records')
  status = sattime_format_n(many(1:2), SATTIME_UTC, 'A', 0, texts, statuses)
  call check(status == 0 .and. texts(1) == '2016-12-31T23:59:60Z' .and. &
             texts(2) == '2017-01-01T00:00:00Z', 'format_n')
  status = sattime_to_unix_n(2_c_size_t, many, unix, statuses)
  call check(status == 0 .and. unix(2) == 1483228800.0_c_double, 'to_unix_n')
  status = sattime_from_unix_n(2_c_size_t, unix, many, statuses)
  call check(status == 0 .and. many(1)%sec == 1861920035_c_int64_t, 'from_unix_n')

  call finish_checks()

end program
