! The bulk (_n) forms bound in the sattime module: each element equals the
! scalar C function's result for the same values.
program bulk
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_int, c_int16_t, c_int32_t, c_size_t
  use sattime
  use checks, only: check, finish_checks
  implicit none
  integer(c_size_t), parameter :: n = 3
  real(c_double), parameter :: t(3) = [0.0d0, 951825600.5d0, 1483228800.25d0]
  integer(c_int16_t) :: y16(3), mo16(3), d16(3), h16(3), mi16(3), doy16(3), sy, sm, sd, sh, smi
  integer(c_int32_t) :: y32(3), d32(3), ms32(3), leaps(3), julian(3), flags(3), ys, ds, mss
  integer(c_int32_t) :: hours(3), minutes(3), seconds(3)
  integer(c_int32_t), parameter :: years(3) = [1970, 2000, 2017], days(3) = [1, 60, 1], &
                                   msecs(3) = [0, 43200000, 0], deltas(3) = [86400000, 0, -1]
  real(c_double) :: secs(3), out(3), ss, tai(3)
  character(kind=c_char, len=16) :: zulu(3), dates(3)
  character(kind=c_char, len=24) :: iso(3)
  integer :: i

  call unix2ymdhms_n(n, t, y16, mo16, d16, h16, mi16, secs)
  do i = 1, 3
    call c_unix2ymdhms(t(i), sy, sm, sd, sh, smi, ss)
    call check(y16(i) == sy .and. mo16(i) == sm .and. d16(i) == sd .and. h16(i) == sh .and. &
               mi16(i) == smi .and. secs(i) == ss, 'unix2ymdhms_n')
  end do
  call unix2ymds_n(n, t, y16, mo16, d16, secs)
  call ymds2unix_n(n, y16, mo16, d16, secs, out)
  call check(all(out == t), 'unix2ymds_n and ymds2unix_n give t back')
  call unix2yds_n(n, t, y16, doy16, secs)
  call yd2md_n(n, y16, doy16, mo16, d16)
  do i = 1, 3
    call c_yd2md(y16(i), doy16(i), sm, sd)
    call check(mo16(i) == sm .and. d16(i) == sd, 'yd2md_n')
  end do
  call jday_n(n, y16, mo16, d16, julian)
  call jdate_n(n, julian, y32, d32)
  call check(all(y32 == y16) .and. all(d32 == doy16), 'jday_n and jdate_n agree with unix2yds_n')
  call isleap_n(n, y32, flags)
  call check(all(flags == [0, 1, 0]), 'isleap_n of 1970, 2000, 2017')
  hours = [0, 12, 0]
  minutes = [0, 0, 0]
  seconds = [0, 0, 0]
  call ymdhms2ydmsec_n(n, [1970, 2000, 2017], [1, 2, 1], [1, 29, 1], hours, minutes, seconds, &
                       y32, d32, ms32)
  call check(all(y32 == [1970, 2000, 2017]) .and. all(d32 == [1, 60, 1]) .and. &
             all(ms32 == [0, 43200000, 0]), 'ymdhms2ydmsec_n')
  call addmsec_n(n, y32, d32, ms32, deltas)
  do i = 1, 3
    ys = years(i)
    ds = days(i)
    mss = msecs(i)
    call c_addmsec(ys, ds, mss, deltas(i))
    call check(y32(i) == ys .and. d32(i) == ds .and. ms32(i) == mss, 'addmsec_n')
  end do

  call check(yds2tai93_n(n, y16, doy16, secs, tai) == SATTIME_OK, 'yds2tai93_n status')
  call check(leapseconds_since_1993_n(n, tai, leaps) == SATTIME_OK, 'leapseconds_since_1993_n')
  do i = 1, 3
    call check(tai(i) == c_yds2tai93(y16(i), doy16(i), secs(i)), 'yds2tai93_n')
    call check(leaps(i) == c_leapseconds_since_1993(tai(i)), 'leapseconds_since_1993_n value')
  end do
  call check(leapseconds_since_1993_unix_n(n, t, leaps) == SATTIME_OK, &
             'leapseconds_since_1993_unix_n')
  do i = 1, 3
    call check(leaps(i) == c_leapseconds_since_1993_unix(t(i)), &
               'leapseconds_since_1993_unix_n value')
  end do

  zulu = [character(len=16) :: '1970001000000000', '2000060120000500', '2017001000000250']
  call check(zulu2unix_n(n, zulu, 16_c_size_t, out) == SATTIME_OK, 'zulu2unix_n status')
  call check(all(out == t), 'zulu2unix_n')
  dates = [character(len=16) :: '1970010100000000', '2000022912000050', '2017010100000025']
  call check(date2ydmsec_n(n, dates, 16_c_size_t, y32, d32, ms32) == SATTIME_OK, 'date2ydmsec_n')
  call check(all(y32 == [1970, 2000, 2017]) .and. all(d32 == [1, 60, 1]) .and. &
             all(ms32 == [0, 43200500, 250]), 'date2ydmsec_n fields')
  iso = [character(len=24) :: '1970-01-01T00:00:00.000Z', '2000-02-29T12:00:00.500Z', &
         '2017-01-01T00:00:00.250Z']
  call check(isodate2unix_n(n, iso, 24_c_size_t, out) == SATTIME_OK, 'isodate2unix_n status')
  call check(all(out == t), 'isodate2unix_n')
  call check(isodate2ydmsec_n(n, iso, 24_c_size_t, y32, d32, ms32) == SATTIME_OK, &
             'isodate2ydmsec_n')
  call check(all(ms32 == [0, 43200000, 0]), 'isodate2ydmsec_n fields (fraction ignored)')

  call check(sattime_leap_search_path(0) == 'common/tai-utc.dat', 'first search path')
  i = 0
  do while (len(sattime_leap_search_path(i)) > 0)
    i = i + 1
  end do
  call check(i >= 1 .and. sattime_leap_search_path(-1) == '', 'the search paths end')
  call finish_checks()
end program
