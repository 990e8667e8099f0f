! The Fortran tests' one check: a labelled condition, reported when false;
! finish_checks ends the program with a failure status if any check failed.
module checks
  implicit none
  private
  public :: check, finish_checks
  integer :: failures = 0

contains

  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(len=*), intent(in) :: what
    if (.not. ok) then
      print '(2a)', 'FAILED: ', what
      failures = failures + 1
    end if
  end subroutine

  subroutine finish_checks()
    if (failures > 0) then
      print '(i0, a)', failures, ' check(s) failed'
      error stop 1
    end if
  end subroutine

end module checks
