! The leap-second status and reload through the sattime module: the bundled
! tree's status, then its leap-seconds.list loaded in its place, and a file
! that does not exist refused with the table kept.
program leap
  use, intrinsic :: iso_c_binding, only: c_double, c_int, c_int32_t, c_size_t
  use sattime
  use checks, only: check, finish_checks
  implicit none
  type(sattime_leap_status_t) :: st
  character(len=4096) :: root
  character(len=:), allocatable :: path
  integer :: n
  real(c_double) :: last
  integer(c_int32_t) :: tai_utc, line
  character(len=:), allocatable :: cause

  call get_environment_variable('QXVARROOT', root, n)
  call check(n > 0, 'QXVARROOT is set by the test')

  call check(sattime_leap_status(st) == SATTIME_OK, 'status of the bundled tree')
  path = sattime_leap_path(st)
  call check(path == root(1:n) // '/common/tai-utc.dat', 'path of the bundled tree')
  call check(st%format == SATTIME_LEAP_TAIUTC, 'format tai-utc.dat')
  call check(st%steps == 28 .and. st%tai_utc == 37, 'steps and TAI-UTC')
  call check(st%last_step_unix == 1483228800.0_c_double, 'last step 2017-01-01')
  call check(st%expiry_unix == 1814140800.0_c_double, 'expiry 2027-06-28')
  call check(st%stopped_line == 0 .and. st%irregular_step == 0, 'read to the end, regular')
  call check(sattime_leap_step(27_c_size_t, last, tai_utc) == SATTIME_OK .and. &
             last == 1483228800.0_c_double .and. tai_utc == 37, 'step 27 of the bundled tree')
  call check(sattime_leap_step(28_c_size_t, last, tai_utc) == SATTIME_ERANGE, 'no step 28')

  call check(sattime_leap_load(root(1:n) // '/common/leap-seconds.list') == SATTIME_OK, &
             'load the list')
  call check(sattime_leap_status(st) == SATTIME_OK, 'status of the list')
  call check(st%format == SATTIME_LEAP_LIST .and. st%steps == 28, 'the list in use')
  call check(unix_to_tai93(1483228800.0_c_double) == 757382410.0_c_double, 'TAI93 from the list')

  call check(sattime_leap_error(path, line, cause) == SATTIME_OK, 'no failed load yet')
  call check(path == '' .and. line == 0 .and. cause == '', 'nothing to tell yet')
  call check(sattime_leap_load(root(1:n) // '/missing') == SATTIME_ENOFILE, 'missing file')
  call check(sattime_leap_error(path, line, cause) == SATTIME_ENOFILE, 'the failure recorded')
  call check(path == root(1:n) // '/missing' .and. line == 0, 'its file, no line')
  call check(cause == 'leap second file not found', 'its cause')
  call check(sattime_leap_status(st) == SATTIME_OK, 'status after the failed load')
  call check(sattime_leap_path(st) == root(1:n) // '/common/leap-seconds.list', 'table kept')
  call finish_checks()

end program
