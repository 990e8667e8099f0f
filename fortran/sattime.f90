! Fortran interface to libsattime.
!
! Functions that take and return only numbers are the C functions themselves,
! declared here with bind(C) and Fortran kinds from iso_c_binding: integer
! parts of a date are integer(c_int16_t) or integer(c_int32_t) as in C, times
! are real(c_double), counts of the bulk (_n) forms are integer(c_size_t).
! Functions that take or give text are wrapped: text arguments are ordinary
! character strings (trailing blanks, Fortran's padding, are dropped before
! the text reaches C) and text results are allocatable strings of the exact
! length. The raw C interfaces of those stay public as c_<name>.
!
! As in C, the classic functions end the program (exit status 1) on a bad
! zone letter, an unreadable zulu string or missing leap-second data; the
! _r forms return a status (SATTIME_OK or a negative SATTIME_E* code) instead.
!
! Example:
!   use sattime
!   print *, unix2isodate(yds2unix(2005_c_int16_t, 1_c_int16_t, 0.5_c_double), 'G')
module sattime
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_int, c_int8_t, c_int16_t, &
                                         c_int32_t, c_int64_t, c_null_char, c_ptr, &
                                         c_size_t, c_associated, c_f_pointer
  implicit none
  private

  integer(c_int), parameter, public :: TIME_UNDEFINED = -32767
  integer(c_int), parameter, public :: SATTIME_OK = 0, SATTIME_EBADTEXT = -1, &
                                       SATTIME_EBADZONE = -2, SATTIME_ERANGE = -3, &
                                       SATTIME_ESIZE = -4, SATTIME_ENOROOT = -5, &
                                       SATTIME_ENOFILE = -6, SATTIME_EFULL = -7, &
                                       SATTIME_EREAD = -8
  ! Record sizes of the C formatters, terminating zero included.
  integer, parameter, public :: SATTIME_ISODATE_SIZE = 30, SATTIME_YDHMSF_SIZE = 17
  ! Length of a CCSDS day-segmented code in bytes.
  integer, parameter, public :: SATTIME_CCSDS_SIZE = 8

  public :: now, gmt_offset, yds2unix, yds2unix_, ymds2unix, unix2yds, unix2ymds, &
            unix2ymdhms, yd2md, isleap, jday, jdate, ymdhms2ydmsec, addmsec, ccsds_to_yds, &
            init_leapsecond_arrays, leapseconds_since_1993, leapseconds_since_1993_unix, &
            unix_to_tai93, tai93_to_unix, unix_to_tai58, tai58_to_unix, yds2tai93, &
            init_leapsecond_arrays_r, yds2unix_n, unix2yds_n, unix_to_tai93_n, &
            tai93_to_unix_n, unix_to_tai58_n, tai58_to_unix_n, ccsds_to_yds_n, ccsds_to_unix_n
  public :: sattime_strerror, sattime_version, unix2isodate, isodate2unix, date2ydmsec, &
            isodate2ydmsec, ydhmsf, unix2ydhmsf, get_time, zulu2unix, unix2isodate_r, &
            ydhmsf_r, unix2ydhmsf_r, zulu2unix_r, isodate2unix_r, sattime_leapsecond_info, &
            unix2isodate_n, ydhmsf_n, unix2ydhmsf_n
  public :: c_sattime_strerror, c_sattime_version, c_unix2isodate, c_isodate2unix, &
            c_date2ydmsec, c_isodate2ydmsec, c_ydhmsf, c_unix2ydhmsf, c_get_time, &
            c_zulu2unix, c_unix2isodate_r, c_ydhmsf_r, c_unix2ydhmsf_r, c_zulu2unix_r, &
            c_isodate2unix_r, c_sattime_leapsecond_info, c_unix2isodate_n, c_ydhmsf_n, &
            c_unix2ydhmsf_n

  ! ---- Numeric functions, called directly --------------------------------
  interface
    real(c_double) function now() bind(C, name="now")
      import :: c_double
    end function
    integer(c_int64_t) function gmt_offset() bind(C, name="gmt_offset")
      import :: c_int64_t
    end function

    real(c_double) function yds2unix(year, day, secs) bind(C, name="yds2unix")
      import :: c_double, c_int16_t
      integer(c_int16_t), value :: year, day
      real(c_double), value :: secs
    end function
    ! Every argument by address: the form an implicit interface calls.
    real(c_double) function yds2unix_(year, day, secs) bind(C, name="yds2unix_")
      import :: c_double, c_int16_t
      integer(c_int16_t), intent(in) :: year, day
      real(c_double), intent(in) :: secs
    end function
    real(c_double) function ymds2unix(year, month, day, secs) bind(C, name="ymds2unix")
      import :: c_double, c_int16_t
      integer(c_int16_t), value :: year, month, day
      real(c_double), value :: secs
    end function

    subroutine unix2yds(t, year, day, secs) bind(C, name="unix2yds")
      import :: c_double, c_int16_t
      real(c_double), value :: t
      integer(c_int16_t), intent(out) :: year, day
      real(c_double), intent(out) :: secs
    end subroutine
    subroutine unix2ymds(t, year, month, day, secs) bind(C, name="unix2ymds")
      import :: c_double, c_int16_t
      real(c_double), value :: t
      integer(c_int16_t), intent(out) :: year, month, day
      real(c_double), intent(out) :: secs
    end subroutine
    subroutine unix2ymdhms(t, year, month, day, hour, minute, secs) bind(C, name="unix2ymdhms")
      import :: c_double, c_int16_t
      real(c_double), value :: t
      integer(c_int16_t), intent(out) :: year, month, day, hour, minute
      real(c_double), intent(out) :: secs
    end subroutine
    subroutine yd2md(year, doy, month, day) bind(C, name="yd2md")
      import :: c_int16_t
      integer(c_int16_t), value :: year, doy
      integer(c_int16_t), intent(out) :: month, day
    end subroutine

    integer(c_int32_t) function isleap(year) bind(C, name="isleap")
      import :: c_int32_t
      integer(c_int32_t), value :: year
    end function
    integer(c_int32_t) function jday(year, month, day) bind(C, name="jday")
      import :: c_int16_t, c_int32_t
      integer(c_int16_t), value :: year, month, day
    end function
    integer(c_int32_t) function jdate(julian, year, day) bind(C, name="jdate")
      import :: c_int32_t
      integer(c_int32_t), value :: julian
      integer(c_int32_t), intent(out) :: year, day
    end function

    subroutine ymdhms2ydmsec(year, month, day, hour, minute, second, year_out, day_out, msec) &
        bind(C, name="ymdhms2ydmsec")
      import :: c_int32_t
      integer(c_int32_t), value :: year, month, day, hour, minute, second
      integer(c_int32_t), intent(out) :: year_out, day_out, msec
    end subroutine
    subroutine addmsec(year, day, msec, delta) bind(C, name="addmsec")
      import :: c_int32_t
      integer(c_int32_t), intent(inout) :: year, day, msec
      integer(c_int32_t), value :: delta
    end subroutine

    ! code: the 8 bytes of the time code, as read from the packet.
    integer(c_int32_t) function ccsds_to_yds(code, year, day, secs) bind(C, name="ccsds_to_yds")
      import :: c_double, c_int8_t, c_int32_t
      integer(c_int8_t), intent(in) :: code(8)
      integer(c_int32_t), intent(out) :: year, day
      real(c_double), intent(out) :: secs
    end function

    subroutine init_leapsecond_arrays() bind(C, name="init_leapsecond_arrays")
    end subroutine
    integer(c_int32_t) function leapseconds_since_1993(tai93) bind(C, name="leapseconds_since_1993")
      import :: c_double, c_int32_t
      real(c_double), value :: tai93
    end function
    integer(c_int32_t) function leapseconds_since_1993_unix(t) &
        bind(C, name="leapseconds_since_1993_unix")
      import :: c_double, c_int32_t
      real(c_double), value :: t
    end function
    real(c_double) function unix_to_tai93(t) bind(C, name="unix_to_tai93")
      import :: c_double
      real(c_double), value :: t
    end function
    real(c_double) function tai93_to_unix(tai93) bind(C, name="tai93_to_unix")
      import :: c_double
      real(c_double), value :: tai93
    end function
    real(c_double) function unix_to_tai58(t) bind(C, name="unix_to_tai58")
      import :: c_double
      real(c_double), value :: t
    end function
    real(c_double) function tai58_to_unix(tai58) bind(C, name="tai58_to_unix")
      import :: c_double
      real(c_double), value :: tai58
    end function
    real(c_double) function yds2tai93(year, day, secs) bind(C, name="yds2tai93")
      import :: c_double, c_int16_t
      integer(c_int16_t), value :: year, day
      real(c_double), value :: secs
    end function
    integer(c_int) function init_leapsecond_arrays_r() bind(C, name="init_leapsecond_arrays_r")
      import :: c_int
    end function

    ! ---- Bulk forms: n elements of each array --------------------------------
    subroutine yds2unix_n(n, year, day, secs, out) bind(C, name="yds2unix_n")
      import :: c_double, c_int16_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int16_t), intent(in) :: year(*), day(*)
      real(c_double), intent(in) :: secs(*)
      real(c_double), intent(out) :: out(*)
    end subroutine
    subroutine unix2yds_n(n, t, year, day, secs) bind(C, name="unix2yds_n")
      import :: c_double, c_int16_t, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: t(*)
      integer(c_int16_t), intent(out) :: year(*), day(*)
      real(c_double), intent(out) :: secs(*)
    end subroutine
    integer(c_int) function unix_to_tai93_n(n, t, out) bind(C, name="unix_to_tai93_n")
      import :: c_double, c_int, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: t(*)
      real(c_double), intent(out) :: out(*)
    end function
    integer(c_int) function tai93_to_unix_n(n, tai93, out) bind(C, name="tai93_to_unix_n")
      import :: c_double, c_int, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: tai93(*)
      real(c_double), intent(out) :: out(*)
    end function
    integer(c_int) function unix_to_tai58_n(n, t, out) bind(C, name="unix_to_tai58_n")
      import :: c_double, c_int, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: t(*)
      real(c_double), intent(out) :: out(*)
    end function
    integer(c_int) function tai58_to_unix_n(n, tai58, out) bind(C, name="tai58_to_unix_n")
      import :: c_double, c_int, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: tai58(*)
      real(c_double), intent(out) :: out(*)
    end function
    ! Record i of the codes starts at byte 1 + (i - 1) * stride of code.
    subroutine ccsds_to_yds_n(n, code, stride, year, day, secs) bind(C, name="ccsds_to_yds_n")
      import :: c_double, c_int8_t, c_int32_t, c_size_t
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: code(*)
      integer(c_int32_t), intent(out) :: year(*), day(*)
      real(c_double), intent(out) :: secs(*)
    end subroutine
    subroutine ccsds_to_unix_n(n, code, stride, out) bind(C, name="ccsds_to_unix_n")
      import :: c_double, c_int8_t, c_size_t
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: code(*)
      real(c_double), intent(out) :: out(*)
    end subroutine
  end interface

  ! ---- Text functions: raw C forms (zero-terminated text) ------------------
  interface
    type(c_ptr) function c_sattime_strerror(code) bind(C, name="sattime_strerror")
      import :: c_int, c_ptr
      integer(c_int), value :: code
    end function
    type(c_ptr) function c_sattime_version() bind(C, name="sattime_version")
      import :: c_ptr
    end function
    type(c_ptr) function c_unix2isodate(t, zone) bind(C, name="unix2isodate")
      import :: c_char, c_double, c_ptr
      real(c_double), value :: t
      character(kind=c_char), value :: zone
    end function
    real(c_double) function c_isodate2unix(text) bind(C, name="isodate2unix")
      import :: c_char, c_double
      character(kind=c_char), intent(in) :: text(*)
    end function
    subroutine c_date2ydmsec(text, year, day, msec) bind(C, name="date2ydmsec")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), intent(out) :: year, day, msec
    end subroutine
    subroutine c_isodate2ydmsec(text, year, day, msec) bind(C, name="isodate2ydmsec")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), intent(out) :: year, day, msec
    end subroutine
    type(c_ptr) function c_ydhmsf(t, zone) bind(C, name="ydhmsf")
      import :: c_char, c_double, c_ptr
      real(c_double), value :: t
      character(kind=c_char), value :: zone
    end function
    type(c_ptr) function c_unix2ydhmsf(t, zone) bind(C, name="unix2ydhmsf")
      import :: c_char, c_double, c_ptr
      real(c_double), value :: t
      character(kind=c_char), value :: zone
    end function
    ! buffer must hold SATTIME_YDHMSF_SIZE characters.
    subroutine c_get_time(buffer) bind(C, name="get_time")
      import :: c_char
      character(kind=c_char), intent(out) :: buffer(*)
    end subroutine
    real(c_double) function c_zulu2unix(text) bind(C, name="zulu2unix")
      import :: c_char, c_double
      character(kind=c_char), intent(in) :: text(*)
    end function
    integer(c_int) function c_unix2isodate_r(t, zone, buf, size) bind(C, name="unix2isodate_r")
      import :: c_char, c_double, c_int, c_size_t
      real(c_double), value :: t
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function c_ydhmsf_r(t, zone, buf, size) bind(C, name="ydhmsf_r")
      import :: c_char, c_double, c_int, c_size_t
      real(c_double), value :: t
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function c_unix2ydhmsf_r(t, zone, buf, size) bind(C, name="unix2ydhmsf_r")
      import :: c_char, c_double, c_int, c_size_t
      real(c_double), value :: t
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function c_zulu2unix_r(text, out) bind(C, name="zulu2unix_r")
      import :: c_char, c_double, c_int
      character(kind=c_char), intent(in) :: text(*)
      real(c_double), intent(inout) :: out
    end function
    integer(c_int) function c_isodate2unix_r(text, out) bind(C, name="isodate2unix_r")
      import :: c_char, c_double, c_int
      character(kind=c_char), intent(in) :: text(*)
      real(c_double), intent(inout) :: out
    end function
    integer(c_int) function c_sattime_leapsecond_info(path, count, last_unix) &
        bind(C, name="sattime_leapsecond_info")
      import :: c_double, c_int, c_int32_t, c_ptr
      type(c_ptr), intent(out) :: path
      integer(c_int32_t), intent(out) :: count
      real(c_double), intent(out) :: last_unix
    end function
    ! out holds n records of width characters, each zero-terminated.
    integer(c_int) function c_unix2isodate_n(n, t, zone, out, width) bind(C, name="unix2isodate_n")
      import :: c_char, c_double, c_int, c_size_t
      integer(c_size_t), value :: n, width
      real(c_double), intent(in) :: t(*)
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: out(*)
    end function
    integer(c_int) function c_ydhmsf_n(n, t, zone, out, width) bind(C, name="ydhmsf_n")
      import :: c_char, c_double, c_int, c_size_t
      integer(c_size_t), value :: n, width
      real(c_double), intent(in) :: t(*)
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: out(*)
    end function
    integer(c_int) function c_unix2ydhmsf_n(n, t, zone, out, width) bind(C, name="unix2ydhmsf_n")
      import :: c_char, c_double, c_int, c_size_t
      integer(c_size_t), value :: n, width
      real(c_double), intent(in) :: t(*)
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: out(*)
    end function

    integer(c_size_t) function c_strlen(text) bind(C, name="strlen")
      import :: c_ptr, c_size_t
      type(c_ptr), value :: text
    end function
  end interface

  abstract interface
    integer(c_int) function formatter_r(t, zone, buf, size) bind(C)
      import :: c_char, c_double, c_int, c_size_t
      real(c_double), value :: t
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function formatter_n(n, t, zone, out, width) bind(C)
      import :: c_char, c_double, c_int, c_size_t
      integer(c_size_t), value :: n, width
      real(c_double), intent(in) :: t(*)
      character(kind=c_char), value :: zone
      character(kind=c_char), intent(out) :: out(*)
    end function
  end interface

  ! ---- Leap-second data: status and reload --------------------------------
  integer(c_int), parameter, public :: SATTIME_EHASH = -9, SATTIME_LEAP_TAIUTC = 1, &
                                       SATTIME_LEAP_LIST = 2, SATTIME_LEAP_IERS = 3
  ! struct sattime_leap_status; path is C text, read it with sattime_leap_path.
  type, bind(C), public :: sattime_leap_status_t
    type(c_ptr) :: path
    integer(c_int) :: format
    integer(c_int32_t) :: steps, tai_utc
    real(c_double) :: last_step_unix, expiry_unix  ! expiry_unix is NaN when the file has none
    integer(c_int) :: expired
    integer(c_int32_t) :: stopped_line, irregular_step
  end type
  public :: sattime_leap_status, sattime_leap_load, sattime_leap_path, c_sattime_leap_load
  interface
    integer(c_int) function sattime_leap_status(status) bind(C, name="sattime_leap_status")
      import :: c_int, sattime_leap_status_t
      type(sattime_leap_status_t), intent(out) :: status
    end function
    integer(c_int) function c_sattime_leap_load(path) bind(C, name="sattime_leap_load")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: path(*)
    end function
  end interface

  ! Larger than any text a formatter writes.
  integer, parameter :: text_buffer = 64

contains

  ! ---- Conversions between C text and Fortran strings ---------------------

  ! A zero-terminated C text (static or per-thread) copied into a string.
  function from_c(text) result(s)
    type(c_ptr), intent(in) :: text
    character(len=:), allocatable :: s
    character(kind=c_char), pointer :: chars(:)
    integer :: i, n
    if (.not. c_associated(text)) then
      s = ''
      return
    end if
    n = int(c_strlen(text))
    call c_f_pointer(text, chars, [n])
    allocate (character(len=n) :: s)
    do i = 1, n
      s(i:i) = chars(i)
    end do
  end function

  ! The characters of buf before its first zero.
  function from_buffer(buf) result(s)
    character(kind=c_char), intent(in) :: buf(:)
    character(len=:), allocatable :: s
    integer :: i, n
    n = size(buf)
    do i = 1, size(buf)
      if (buf(i) == c_null_char) then
        n = i - 1
        exit
      end if
    end do
    allocate (character(len=n) :: s)
    do i = 1, n
      s(i:i) = buf(i)
    end do
  end function

  ! A string as C text: trailing blanks dropped, a zero appended.
  function to_c(s) result(text)
    character(len=*), intent(in) :: s
    character(kind=c_char, len=:), allocatable :: text
    text = trim(s) // c_null_char
  end function

  ! The zone letter, blank padding ignored, or a zero character (which no
  ! function accepts) when zone is not one letter.
  character(kind=c_char) function zone_char(zone)
    character(len=*), intent(in) :: zone
    zone_char = c_null_char
    if (len_trim(zone) == 1) zone_char = zone(1:1)
  end function

  ! ---- Wrappers ----------------------------------------------------------

  ! Fixed English text for a status code.
  function sattime_strerror(code) result(s)
    integer(c_int), intent(in) :: code
    character(len=:), allocatable :: s
    s = from_c(c_sattime_strerror(code))
  end function

  ! The library's version, "MAJOR.MINOR.PATCH".
  function sattime_version() result(s)
    character(len=:), allocatable :: s
    s = from_c(c_sattime_version())
  end function

  ! ISO 8601 text of Unix seconds in zone 'G' (UTC) or 'L' (host local time).
  ! Another zone ends the program as the C function does.
  function unix2isodate(t, zone) result(s)
    real(c_double), intent(in) :: t
    character(len=*), intent(in) :: zone
    character(len=:), allocatable :: s
    character(kind=c_char) :: z
    z = zone_char(zone)  ! a variable: gfortran passes an expression by address
    s = from_c(c_unix2isodate(t, z))
  end function

  function isodate2unix(text) result(t)
    character(len=*), intent(in) :: text
    real(c_double) :: t
    t = c_isodate2unix(to_c(text))
  end function

  subroutine date2ydmsec(text, year, day, msec)
    character(len=*), intent(in) :: text
    integer(c_int32_t), intent(out) :: year, day, msec
    call c_date2ydmsec(to_c(text), year, day, msec)
  end subroutine

  subroutine isodate2ydmsec(text, year, day, msec)
    character(len=*), intent(in) :: text
    integer(c_int32_t), intent(out) :: year, day, msec
    call c_isodate2ydmsec(to_c(text), year, day, msec)
  end subroutine

  function ydhmsf(t, zone) result(s)
    real(c_double), intent(in) :: t
    character(len=*), intent(in) :: zone
    character(len=:), allocatable :: s
    character(kind=c_char) :: z
    z = zone_char(zone)  ! a variable: gfortran passes an expression by address
    s = from_c(c_ydhmsf(t, z))
  end function

  function unix2ydhmsf(t, zone) result(s)
    real(c_double), intent(in) :: t
    character(len=*), intent(in) :: zone
    character(len=:), allocatable :: s
    character(kind=c_char) :: z
    z = zone_char(zone)  ! a variable: gfortran passes an expression by address
    s = from_c(c_unix2ydhmsf(t, z))
  end function

  ! The current UTC time as YYYYDDDhhmmss000.
  function get_time() result(s)
    character(len=:), allocatable :: s
    character(kind=c_char) :: buf(SATTIME_YDHMSF_SIZE)
    call c_get_time(buf)
    s = from_buffer(buf)
  end function

  ! A zulu digit string to Unix seconds; an unreadable one ends the program.
  function zulu2unix(text) result(t)
    character(len=*), intent(in) :: text
    real(c_double) :: t
    t = c_zulu2unix(to_c(text))
  end function

  integer(c_int) function format_r(f, t, zone, s) result(status)
    procedure(formatter_r) :: f
    real(c_double), intent(in) :: t
    character(len=*), intent(in) :: zone
    character(len=:), allocatable, intent(out) :: s
    character(kind=c_char) :: buf(text_buffer), z
    z = zone_char(zone)
    status = f(t, z, buf, int(text_buffer, c_size_t))
    s = from_buffer(buf)
  end function

  ! The _r formatters: the text in s and SATTIME_OK, or "" and a status.
  integer(c_int) function unix2isodate_r(t, zone, s) result(status)
    real(c_double), intent(in) :: t
    character(len=*), intent(in) :: zone
    character(len=:), allocatable, intent(out) :: s
    status = format_r(c_unix2isodate_r, t, zone, s)
  end function

  integer(c_int) function ydhmsf_r(t, zone, s) result(status)
    real(c_double), intent(in) :: t
    character(len=*), intent(in) :: zone
    character(len=:), allocatable, intent(out) :: s
    status = format_r(c_ydhmsf_r, t, zone, s)
  end function

  integer(c_int) function unix2ydhmsf_r(t, zone, s) result(status)
    real(c_double), intent(in) :: t
    character(len=*), intent(in) :: zone
    character(len=:), allocatable, intent(out) :: s
    status = format_r(c_unix2ydhmsf_r, t, zone, s)
  end function

  ! t is left as it was when the status is not SATTIME_OK.
  integer(c_int) function zulu2unix_r(text, t) result(status)
    character(len=*), intent(in) :: text
    real(c_double), intent(inout) :: t
    status = c_zulu2unix_r(to_c(text), t)
  end function

  integer(c_int) function isodate2unix_r(text, t) result(status)
    character(len=*), intent(in) :: text
    real(c_double), intent(inout) :: t
    status = c_isodate2unix_r(to_c(text), t)
  end function

  ! Loads the leap-second table if needed and describes it: the file read,
  ! the leap seconds after 1992 in it and the Unix seconds of the midnight
  ! after the last one.
  integer(c_int) function sattime_leapsecond_info(path, count, last_unix) result(status)
    character(len=:), allocatable, intent(out) :: path
    integer(c_int32_t), intent(out) :: count
    real(c_double), intent(out) :: last_unix
    type(c_ptr) :: p
    status = c_sattime_leapsecond_info(p, count, last_unix)
    if (status == SATTIME_OK) then
      path = from_c(p)
    else
      path = ''
    end if
  end function

  ! n = size(t) texts into text(1:n), blank-padded. text must have at least
  ! n elements, each at least min_len long, else SATTIME_ESIZE.
  integer(c_int) function format_n(f, width, t, zone, text) result(status)
    procedure(formatter_n) :: f
    integer, intent(in) :: width
    real(c_double), intent(in) :: t(:)
    character(len=*), intent(in) :: zone
    character(len=*), intent(out) :: text(:)
    character(kind=c_char), allocatable :: buf(:)
    character(kind=c_char) :: z
    integer :: i, n
    n = size(t)
    text = ''
    if (size(text) < n .or. len(text) < width - 1) then
      status = SATTIME_ESIZE
      return
    end if
    allocate (buf(max(n, 1) * width))
    z = zone_char(zone)
    status = f(int(n, c_size_t), t, z, buf, int(width, c_size_t))
    if (status /= SATTIME_OK) return
    do i = 1, n
      text(i) = from_buffer(buf((i - 1) * width + 1:i * width))
    end do
  end function

  ! The bulk formatters over t(:), each text element at least 29 (ISO) or 16
  ! (year-day) characters long. Elements of t that cannot be printed read
  ! "Undefined time", as in C.
  integer(c_int) function unix2isodate_n(t, zone, text) result(status)
    real(c_double), intent(in) :: t(:)
    character(len=*), intent(in) :: zone
    character(len=*), intent(out) :: text(:)
    status = format_n(c_unix2isodate_n, SATTIME_ISODATE_SIZE, t, zone, text)
  end function

  integer(c_int) function ydhmsf_n(t, zone, text) result(status)
    real(c_double), intent(in) :: t(:)
    character(len=*), intent(in) :: zone
    character(len=*), intent(out) :: text(:)
    status = format_n(c_ydhmsf_n, SATTIME_YDHMSF_SIZE, t, zone, text)
  end function

  integer(c_int) function unix2ydhmsf_n(t, zone, text) result(status)
    real(c_double), intent(in) :: t(:)
    character(len=*), intent(in) :: zone
    character(len=*), intent(out) :: text(:)
    status = format_n(c_unix2ydhmsf_n, SATTIME_YDHMSF_SIZE, t, zone, text)
  end function

  ! ---- Leap-second data: status and reload --------------------------------

  ! Reads the leap-second file at path (any of the three formats) and uses it
  ! from now on; SATTIME_OK, or a status with the table in use unchanged.
  integer(c_int) function sattime_leap_load(path) result(status)
    character(len=*), intent(in) :: path
    status = c_sattime_leap_load(to_c(path))
  end function

  ! The file named by a status that sattime_leap_status filled.
  function sattime_leap_path(status) result(path)
    type(sattime_leap_status_t), intent(in) :: status
    character(len=:), allocatable :: path
    path = from_c(status%path)
  end function

end module sattime

! CCSDS time codes: the unsegmented code (CUC) and the day-segmented code
! (CDS), both ways, and their P-fields; the C functions themselves. Codes are
! integer(c_int8_t) arrays of the octets as read from the packet; instants
! are type(sattime_instant): TAI seconds since 1958-01-01 (the TAI58 count)
! and attoseconds after them. Every function returns SATTIME_OK or a negative
! SATTIME_E* status (SATTIME_EARG for a format outside its ranges) and
! writes nothing on error.
!
! Example:
!   use sattime_ccsds
!   type(sattime_cuc_format) :: f = sattime_cuc_format(4, 2, sattime_instant(0, 0))
!   type(sattime_instant) :: t
!   status = sattime_cuc_decode(code, 6_c_size_t, f, t)
module sattime_ccsds
  use, intrinsic :: iso_c_binding, only: c_double, c_int, c_int8_t, c_int32_t, c_int64_t, &
                                         c_size_t
  implicit none
  private

  integer(c_int), parameter, public :: SATTIME_EARG = -11
  ! P-field time code IDs.
  integer(c_int), parameter, public :: SATTIME_PFIELD_CUC_AGENCY = 1, SATTIME_PFIELD_CUC = 2, &
                                       SATTIME_PFIELD_CDS = 4

  type, bind(C), public :: sattime_instant
    integer(c_int64_t) :: sec   ! TAI58 whole seconds
    integer(c_int64_t) :: asec  ! attoseconds, 0 .. 10**18 - 1
  end type
  type, bind(C), public :: sattime_cuc_format
    integer(c_int) :: coarse    ! 1..7 octets
    integer(c_int) :: fine      ! 0..6 octets
    type(sattime_instant) :: epoch  ! (0, 0) is the CCSDS epoch
  end type
  type, bind(C), public :: sattime_cds_format
    integer(c_int) :: day_octets       ! 2 or 3
    integer(c_int) :: submilli_octets  ! 0, 2 (microseconds) or 4 (picoseconds)
    integer(c_int32_t) :: epoch_days   ! epoch's UTC date as days after 1958-01-01
  end type

  public :: sattime_cuc_decode, sattime_cuc_encode, sattime_cds_decode, sattime_cds_encode, &
            sattime_cuc_to_unix, sattime_cuc_to_tai58, sattime_cds_to_unix, &
            sattime_cds_to_tai58, sattime_pfield_read, sattime_pfield_write, &
            sattime_cuc_decode_n, sattime_cuc_encode_n, sattime_cds_decode_n, &
            sattime_cds_encode_n, sattime_cuc_to_unix_n, sattime_cuc_to_tai58_n, &
            sattime_cds_to_unix_n, sattime_cds_to_tai58_n

  interface
    ! n is the length of t in octets (at least the T-field's).
    integer(c_int) function sattime_cuc_decode(t, n, f, out) bind(C, name="sattime_cuc_decode")
      import :: c_int, c_int8_t, c_size_t, sattime_cuc_format, sattime_instant
      integer(c_int8_t), intent(in) :: t(*)
      integer(c_size_t), value :: n
      type(sattime_cuc_format), intent(in) :: f
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_cuc_encode(t, f, out, size) bind(C, name="sattime_cuc_encode")
      import :: c_int, c_int8_t, c_size_t, sattime_cuc_format, sattime_instant
      type(sattime_instant), value :: t
      type(sattime_cuc_format), intent(in) :: f
      integer(c_int8_t), intent(inout) :: out(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function sattime_cds_decode(t, n, f, out) bind(C, name="sattime_cds_decode")
      import :: c_int, c_int8_t, c_size_t, sattime_cds_format, sattime_instant
      integer(c_int8_t), intent(in) :: t(*)
      integer(c_size_t), value :: n
      type(sattime_cds_format), intent(in) :: f
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_cds_encode(t, f, out, size) bind(C, name="sattime_cds_encode")
      import :: c_int, c_int8_t, c_size_t, sattime_cds_format, sattime_instant
      type(sattime_instant), value :: t
      type(sattime_cds_format), intent(in) :: f
      integer(c_int8_t), intent(inout) :: out(*)
      integer(c_size_t), value :: size
    end function
    ! Unix seconds (an inserted second holds at 23:59:59) and TAI58 seconds.
    integer(c_int) function sattime_cuc_to_unix(t, n, f, out) bind(C, name="sattime_cuc_to_unix")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cuc_format
      integer(c_int8_t), intent(in) :: t(*)
      integer(c_size_t), value :: n
      type(sattime_cuc_format), intent(in) :: f
      real(c_double), intent(out) :: out
    end function
    integer(c_int) function sattime_cuc_to_tai58(t, n, f, out) bind(C, name="sattime_cuc_to_tai58")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cuc_format
      integer(c_int8_t), intent(in) :: t(*)
      integer(c_size_t), value :: n
      type(sattime_cuc_format), intent(in) :: f
      real(c_double), intent(out) :: out
    end function
    integer(c_int) function sattime_cds_to_unix(t, n, f, out) bind(C, name="sattime_cds_to_unix")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cds_format
      integer(c_int8_t), intent(in) :: t(*)
      integer(c_size_t), value :: n
      type(sattime_cds_format), intent(in) :: f
      real(c_double), intent(out) :: out
    end function
    integer(c_int) function sattime_cds_to_tai58(t, n, f, out) bind(C, name="sattime_cds_to_tai58")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cds_format
      integer(c_int8_t), intent(in) :: t(*)
      integer(c_size_t), value :: n
      type(sattime_cds_format), intent(in) :: f
      real(c_double), intent(out) :: out
    end function
    ! Both formats are passed; the one the code does not announce is left alone.
    integer(c_int) function sattime_pfield_read(p, n, code, cuc, cds, used) &
        bind(C, name="sattime_pfield_read")
      import :: c_int, c_int8_t, c_size_t, sattime_cuc_format, sattime_cds_format
      integer(c_int8_t), intent(in) :: p(*)
      integer(c_size_t), value :: n
      integer(c_int), intent(out) :: code
      type(sattime_cuc_format), intent(inout) :: cuc
      type(sattime_cds_format), intent(inout) :: cds
      integer(c_size_t), intent(out) :: used
    end function
    integer(c_int) function sattime_pfield_write(code, cuc, cds, out, size, written) &
        bind(C, name="sattime_pfield_write")
      import :: c_int, c_int8_t, c_size_t, sattime_cuc_format, sattime_cds_format
      integer(c_int), value :: code
      type(sattime_cuc_format), intent(in) :: cuc
      type(sattime_cds_format), intent(in) :: cds
      integer(c_int8_t), intent(inout) :: out(*)
      integer(c_size_t), value :: size
      integer(c_size_t), intent(out) :: written
    end function
    ! Record i starts at octet 1 + (i - 1) * stride of t (or out).
    integer(c_int) function sattime_cuc_decode_n(n, t, stride, f, out) &
        bind(C, name="sattime_cuc_decode_n")
      import :: c_int, c_int8_t, c_size_t, sattime_cuc_format, sattime_instant
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: t(*)
      type(sattime_cuc_format), intent(in) :: f
      type(sattime_instant), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_cuc_encode_n(n, t, f, out, stride) &
        bind(C, name="sattime_cuc_encode_n")
      import :: c_int, c_int8_t, c_size_t, sattime_cuc_format, sattime_instant
      integer(c_size_t), value :: n, stride
      type(sattime_instant), intent(in) :: t(*)
      type(sattime_cuc_format), intent(in) :: f
      integer(c_int8_t), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_cds_decode_n(n, t, stride, f, out) &
        bind(C, name="sattime_cds_decode_n")
      import :: c_int, c_int8_t, c_size_t, sattime_cds_format, sattime_instant
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: t(*)
      type(sattime_cds_format), intent(in) :: f
      type(sattime_instant), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_cds_encode_n(n, t, f, out, stride) &
        bind(C, name="sattime_cds_encode_n")
      import :: c_int, c_int8_t, c_size_t, sattime_cds_format, sattime_instant
      integer(c_size_t), value :: n, stride
      type(sattime_instant), intent(in) :: t(*)
      type(sattime_cds_format), intent(in) :: f
      integer(c_int8_t), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_cuc_to_unix_n(n, t, stride, f, out) &
        bind(C, name="sattime_cuc_to_unix_n")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cuc_format
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: t(*)
      type(sattime_cuc_format), intent(in) :: f
      real(c_double), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_cuc_to_tai58_n(n, t, stride, f, out) &
        bind(C, name="sattime_cuc_to_tai58_n")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cuc_format
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: t(*)
      type(sattime_cuc_format), intent(in) :: f
      real(c_double), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_cds_to_unix_n(n, t, stride, f, out) &
        bind(C, name="sattime_cds_to_unix_n")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cds_format
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: t(*)
      type(sattime_cds_format), intent(in) :: f
      real(c_double), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_cds_to_tai58_n(n, t, stride, f, out) &
        bind(C, name="sattime_cds_to_tai58_n")
      import :: c_double, c_int, c_int8_t, c_size_t, sattime_cds_format
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: t(*)
      type(sattime_cds_format), intent(in) :: f
      real(c_double), intent(inout) :: out(*)
    end function
  end interface
end module sattime_ccsds
