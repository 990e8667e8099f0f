! Satellite navigation time through the sattime_gnss module: the worked
! values of 2017-01-01, a broadcast week resolved, GLONASS text and days,
! and RINEX epoch records read and written.
program gnss
  use, intrinsic :: iso_c_binding, only: c_int, c_int32_t, c_int64_t
  use sattime_gnss
  use sattime_instants, only: sattime_parse, sattime_format
  use checks, only: check, finish_checks
  implicit none
  type(sattime_instant) :: t, u
  integer(c_int) :: status, flag, count
  integer(c_int32_t) :: week, second, n4, nt
  integer(c_int64_t) :: asec
  character(len=40) :: text

  t%sec = 1861920037_c_int64_t  ! 2017-01-01T00:00:00Z
  status = sattime_to_gnss_week(SATTIME_GST, t, week, second, asec)
  call check(status == 0 .and. week == 906 .and. second == 18, 'GST week 906 second 18')
  status = sattime_to_gnss_week(SATTIME_BDT, t, week, second, asec)
  call check(status == 0 .and. week == 574 .and. second == 4, 'BDT week 574 second 4')
  status = sattime_from_gnss_week(SATTIME_BDT, 574_c_int32_t, 4_c_int32_t, 0_c_int64_t, u)
  call check(status == 0 .and. u%sec == t%sec, 'and back')
  status = sattime_gnss_week_resolve(SATTIME_GPS, 190_c_int32_t, 10, t, week)
  call check(status == 0 .and. week == 2238, 'GPS 190 in 10 bits near 2017 is 2238')
  status = sattime_to_glonass_day(t, n4, nt, second, asec)
  call check(status == 0 .and. n4 == 6 .and. nt == 367 .and. second == 10801, 'N4 6, N_T 367')
  status = sattime_from_glonass_day(n4, nt, 10800_c_int32_t, 0_c_int64_t, u)
  call check(status == 0 .and. u%sec == t%sec - 1, 'second 10800 is 02:59:60')
  status = sattime_format(u, SATTIME_GLONASS, 'A', 0, text)
  call check(status == 0 .and. text == '2017-01-01T02:59:60', 'GLONASS text ' // text)
  status = sattime_parse('2017-01-01T02:59:60Z', SATTIME_GLONASS, u)
  call check(status == -1, 'GLONASS text takes no zone')

  status = sattime_rinex_epoch_parse('> 2017 01 01 00 00  0.0000000  0 12', SATTIME_GPS, u, &
                                     flag, count)
  call check(status == 0 .and. u%sec == 1861920019_c_int64_t .and. flag == 0 .and. &
             count == 12, 'RINEX 3 epoch in GPS time')
  u%sec = 7
  status = sattime_rinex_epoch_parse('                            4  2', SATTIME_GPS, u, flag, &
                                     count)
  call check(status == SATTIME_NOEPOCH .and. flag == 4 .and. count == 2 .and. u%sec == 7, &
             'an event record without a date')
  t%sec = 1861920019_c_int64_t
  status = sattime_rinex_epoch_format(2, t, SATTIME_GPS, 0, 3, text)
  call check(status == 0 .and. text == ' 17  1  1  0  0  0.0000000  0  3', 'RINEX 2 ' // text)
  status = sattime_rinex_epoch_format(5, t, SATTIME_GPS, 0, 3, text)
  call check(status == -11 .and. text == '', 'version 5 is SATTIME_EARG')

  call finish_checks()
end program
