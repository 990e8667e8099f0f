! Counts since an epoch through the sattime_epochs module: the C API's
! documented examples, CF units, and the bulk forms.
program epochs
  use, intrinsic :: iso_c_binding, only: c_double, c_int, c_int64_t, c_size_t
  use sattime_epochs
  use checks, only: check, finish_checks
  implicit none
  type(sattime_epoch) :: e
  type(sattime_instant) :: t, many(2)
  integer(c_int) :: status, statuses(2)
  integer(c_int64_t) :: count, counts(2)
  real(c_double) :: f, fs(2)

  status = sattime_epoch_named('tt2000', e)
  call check(status == 0 .and. e%scale == 3 .and. e%unit_den == 1000000000_c_int64_t, &
             'tt2000 is TT nanoseconds')
  status = sattime_from_count(e, 536500869184000000_c_int64_t, t)
  call check(status == 0 .and. t%sec == 1861920037_c_int64_t .and. t%asec == 0, &
             'tt2000 of 2017-01-01T00:00:00Z')
  status = sattime_to_count(e, t, count)
  call check(status == 0 .and. count == 536500869184000000_c_int64_t, 'and back')
  status = sattime_epoch_named('no such epoch', e)
  call check(status == -11, 'an unknown name is SATTIME_EARG')

  status = sattime_epoch_cf('seconds since 1993-01-01 00:00:00', 'utc', '', e)
  call check(status == 0, 'CF units with the utc calendar')
  status = sattime_from_countf(e, 757382400.0_c_double, t)
  call check(status == 0 .and. t%sec == 1861920027_c_int64_t, 'the TAI93 example under utc')
  status = sattime_to_countf(e, t, f)
  call check(status == 0 .and. f == 757382400.0_c_double, 'and back as a double')
  status = sattime_epoch_cf('seconds since 1993-01-01 00:00:00', ' ', ' ', e)
  call check(status == 0 .and. e%scale == SATTIME_POSIX, 'a blank calendar is standard')

  status = sattime_epoch_named('unix', e)
  counts = [1483228800_c_int64_t, 0_c_int64_t]
  status = sattime_from_count_n(2_c_size_t, e, counts, many, statuses)
  call check(status == -3 .and. statuses(1) == 0 .and. statuses(2) == -3 .and. &
             many(1)%sec == 1861920037_c_int64_t, 'bulk: 1970 is before UTC')
  status = sattime_to_count_n(1_c_size_t, e, many, counts, statuses)
  call check(status == 0 .and. counts(1) == 1483228800_c_int64_t, 'bulk back')
  fs = [1483228800.5_c_double, 1.0_c_double]
  status = sattime_from_countf_n(1_c_size_t, e, fs, many, statuses)
  call check(status == 0 .and. many(1)%asec == 500000000000000000_c_int64_t, 'bulk doubles')
  status = sattime_to_countf_n(1_c_size_t, e, many, fs, statuses)
  call check(status == 0 .and. fs(1) == 1483228800.5_c_double, 'bulk doubles back')

  call finish_checks()
end program
