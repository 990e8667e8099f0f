! A default integer outside int16_t must stop, not wrap into another date.
program narrow
  use, intrinsic :: iso_c_binding, only: c_double
  use sattime
  implicit none
  integer :: year = 40000
  print *, yds2unix(year, 1, 0.0_c_double)
end program narrow
