! Calls yds2unix_ the way heritage Fortran does: no module, no interface
! block, every argument by address; gfortran's name for the external
! yds2unix is the C symbol yds2unix_.
program classic
  implicit none
  real(kind=8), external :: yds2unix
  integer(kind=2) :: years(4), days(4)
  real(kind=8) :: secs(4), want(4), got
  integer :: i
  logical :: failed

  ! Leap day 2000-02-29; day 0 is December 31 before; a fraction; 1970-01-01.
  years = [integer(kind=2) :: 2000, 2001, 2005, 1970]
  days = [integer(kind=2) :: 60, 0, 1, 1]
  secs = [0.0d0, 0.0d0, 0.5d0, -1.0d0]
  want = [951782400.0d0, 978220800.0d0, 1104537600.5d0, -1.0d0]
  failed = .false.
  do i = 1, size(years)
    got = yds2unix(years(i), days(i), secs(i))
    if (got /= want(i)) then
      print '(a,i0,a,f0.3,a,f0.3)', 'yds2unix case ', i, ': got ', got, ', want ', want(i)
      failed = .true.
    end if
  end do
  ! The arguments are read, never written.
  if (years(3) /= 2005 .or. days(3) /= 1 .or. secs(3) /= 0.5d0) then
    print '(a)', 'yds2unix_ changed its arguments'
    failed = .true.
  end if
  if (failed) error stop 1
end program classic
