! The generic names with default-kind arguments and with arrays: each result
! equals the C function's own for the same values in its C kinds.
program generic
  use, intrinsic :: iso_c_binding, only: c_double, c_int16_t, c_int32_t
  use sattime
  use checks, only: check, finish_checks
  implicit none
  real(c_double), parameter :: t_list(5) = [0.0d0, -0.25d0, 951825600.5d0, 1104580800.5d0, &
                                            -32767.0d0]
  integer :: years(3) = [2000, 2001, 2004], days(3) = [60, 60, 366]
  integer :: y(5), m(5), d(5), h(5), mi(5), i
  integer(c_int16_t) :: y16, m16, d16, h16, mi16
  real(c_double) :: s(5), s0, u(3)
  integer(c_int32_t) :: ly(2), ld(2), lms(2)

  call check(yds2unix(2005, 1, 43200.5d0) == 1104580800.5d0, 'yds2unix, default integers')
  call check(yds2unix(2005, 1, 43200.5) == 1104580800.5d0, 'yds2unix, default real')
  call check(yds2unix(2005_c_int16_t, 1_c_int16_t, 43200.5_c_double) == 1104580800.5d0, &
             'yds2unix, C kinds')
  call check(ymds2unix(2000, 2, 29, 43200.5d0) == 951825600.5d0, 'ymds2unix, default integers')
  call check(jday(2000, 1, 1) == 2451545, 'jday, default integers')
  call check(yds2tai93(1993, 181, 86400.0d0) == 15638400.0d0, 'yds2tai93, default integers')

  u = yds2unix(years, days, 0.5d0)
  do i = 1, 3
    call check(u(i) == c_yds2unix(int(years(i), c_int16_t), int(days(i), c_int16_t), 0.5d0), &
               'yds2unix over an array')
  end do
  call yd2md(years, days, m(1:3), d(1:3))
  call check(all(m(1:3) == [2, 3, 12]) .and. all(d(1:3) == [29, 1, 31]), 'yd2md over arrays')

  call unix2ymdhms(t_list, y, m, d, h, mi, s)
  do i = 1, 5
    call c_unix2ymdhms(t_list(i), y16, m16, d16, h16, mi16, s0)
    call check(y(i) == y16 .and. m(i) == m16 .and. d(i) == d16 .and. h(i) == h16 .and. &
               mi(i) == mi16 .and. s(i) == s0, 'unix2ymdhms over an array')
  end do
  call unix2yds(t_list, y, d, s)
  call check(y(5) == TIME_UNDEFINED .and. d(5) == TIME_UNDEFINED, 'unix2yds keeps the fill')

  call check(all(unix_to_tai93(t_list(3:4)) == [c_unix_to_tai93(t_list(3)), &
                                                 c_unix_to_tai93(t_list(4))]), 'unix_to_tai93')
  call check(all(tai93_to_unix(unix_to_tai93(t_list(3:4))) == t_list(3:4)), 'tai93_to_unix')
  call check(all(tai58_to_unix(unix_to_tai58(t_list(3:4))) == t_list(3:4)), 'tai58 round trip')
  call check(all(leapseconds_since_1993_unix([725846400.0d0, 741484800.0d0]) == [0, 1]), &
             'leapseconds_since_1993_unix over an array')
  call check(all(leapseconds_since_1993([15638399.0d0, 15638401.0d0]) == [0, 1]), &
             'leapseconds_since_1993 over an array')
  call check(all(isleap([1900, 2000, 2004]) == [0, 1, 1]), 'isleap over an array')

  call ymdhms2ydmsec([2004, 2004], [3, 13], [1, 1], [0, 0], [0, 0], [1, 1], ly, ld, lms)
  call check(all(ly == [2004, TIME_UNDEFINED]) .and. ld(1) == 61 .and. lms(1) == 1000, &
             'ymdhms2ydmsec over arrays')
  ly = [2004, 2005]
  ld = [366, 1]
  lms = [86399999, 0]
  call addmsec(ly, ld, lms, [1, -1])
  call check(all(ly == [2005, 2004]) .and. all(ld == [1, 366]) .and. &
             all(lms == [0, 86399999]), 'addmsec over arrays')

  call finish_checks()

end program generic
