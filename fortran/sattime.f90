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
                                         c_int32_t, c_int64_t, c_null_char, c_null_ptr, c_ptr, &
                                         c_size_t, c_associated, c_f_pointer
  implicit none
  private

  integer(c_int), parameter, public :: TIME_UNDEFINED = -32767
  ! The library's status codes (sattime.h), this binding's one table of them;
  ! sattime_instants and sattime_ccsds hand the same names on.
  ! tests/consumers/run.sh checks it against the header.
  integer(c_int), parameter, public :: SATTIME_OK = 0
  ! Not an error: a RINEX event record without a date (sattime_gnss).
  integer(c_int), parameter, public :: SATTIME_NOEPOCH = 1
  integer(c_int), parameter, public :: SATTIME_EBADTEXT = -1
  integer(c_int), parameter, public :: SATTIME_EBADZONE = -2
  integer(c_int), parameter, public :: SATTIME_ERANGE = -3
  integer(c_int), parameter, public :: SATTIME_ESIZE = -4
  integer(c_int), parameter, public :: SATTIME_ENOROOT = -5
  integer(c_int), parameter, public :: SATTIME_ENOFILE = -6
  integer(c_int), parameter, public :: SATTIME_EFULL = -7
  integer(c_int), parameter, public :: SATTIME_EREAD = -8
  integer(c_int), parameter, public :: SATTIME_EHASH = -9
  integer(c_int), parameter, public :: SATTIME_EFIELD = -10
  integer(c_int), parameter, public :: SATTIME_EARG = -11
  integer(c_int), parameter, public :: SATTIME_EEMPTY = -12
  ! Record sizes of the C formatters, terminating zero included.
  integer, parameter, public :: SATTIME_ISODATE_SIZE = 30, SATTIME_YDHMSF_SIZE = 17
  ! Length of a CCSDS day-segmented code in bytes.
  integer, parameter, public :: SATTIME_CCSDS_SIZE = 8

  public :: now, gmt_offset, yds2unix, yds2unix_, ymds2unix, unix2yds, unix2ymds, &
            unix2ymdhms, yd2md, isleap, jday, jdate, ymdhms2ydmsec, addmsec, ccsds_to_yds, &
            init_leapsecond_arrays, leapseconds_since_1993, leapseconds_since_1993_unix, &
            unix_to_tai93, tai93_to_unix, unix_to_tai58, tai58_to_unix, yds2tai93, &
            init_leapsecond_arrays_r, yds2unix_n, unix2yds_n, unix_to_tai93_n, &
            tai93_to_unix_n, unix_to_tai58_n, tai58_to_unix_n, ccsds_to_yds_n, ccsds_to_unix_n, &
            ymds2unix_n, unix2ymds_n, unix2ymdhms_n, yd2md_n, isleap_n, jday_n, jdate_n, &
            ymdhms2ydmsec_n, addmsec_n, leapseconds_since_1993_n, &
            leapseconds_since_1993_unix_n, yds2tai93_n, isodate2unix_n, zulu2unix_n, &
            date2ydmsec_n, isodate2ydmsec_n, sattime_text_check_n
  public :: sattime_strerror, sattime_version, unix2isodate, isodate2unix, date2ydmsec, &
            isodate2ydmsec, ydhmsf, unix2ydhmsf, get_time, zulu2unix, unix2isodate_r, &
            ydhmsf_r, unix2ydhmsf_r, zulu2unix_r, isodate2unix_r, sattime_leapsecond_info, &
            unix2isodate_n, ydhmsf_n, unix2ydhmsf_n
  ! The bind(C) interfaces behind the generic names above, by their C kinds.
  public :: c_yds2unix, c_ymds2unix, c_unix2yds, c_unix2ymds, c_unix2ymdhms, c_yd2md, &
            c_isleap, c_jday, c_jdate, c_ymdhms2ydmsec, c_addmsec, c_leapseconds_since_1993, &
            c_leapseconds_since_1993_unix, c_unix_to_tai93, c_tai93_to_unix, c_unix_to_tai58, &
            c_tai58_to_unix, c_yds2tai93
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

    pure real(c_double) function c_yds2unix(year, day, secs) bind(C, name="yds2unix")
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
    pure real(c_double) function c_ymds2unix(year, month, day, secs) bind(C, name="ymds2unix")
      import :: c_double, c_int16_t
      integer(c_int16_t), value :: year, month, day
      real(c_double), value :: secs
    end function

    pure subroutine c_unix2yds(t, year, day, secs) bind(C, name="unix2yds")
      import :: c_double, c_int16_t
      real(c_double), value :: t
      integer(c_int16_t), intent(out) :: year, day
      real(c_double), intent(out) :: secs
    end subroutine
    pure subroutine c_unix2ymds(t, year, month, day, secs) bind(C, name="unix2ymds")
      import :: c_double, c_int16_t
      real(c_double), value :: t
      integer(c_int16_t), intent(out) :: year, month, day
      real(c_double), intent(out) :: secs
    end subroutine
    pure subroutine c_unix2ymdhms(t, year, month, day, hour, minute, secs) bind(C, name="unix2ymdhms")
      import :: c_double, c_int16_t
      real(c_double), value :: t
      integer(c_int16_t), intent(out) :: year, month, day, hour, minute
      real(c_double), intent(out) :: secs
    end subroutine
    pure subroutine c_yd2md(year, doy, month, day) bind(C, name="yd2md")
      import :: c_int16_t
      integer(c_int16_t), value :: year, doy
      integer(c_int16_t), intent(out) :: month, day
    end subroutine

    pure integer(c_int32_t) function c_isleap(year) bind(C, name="isleap")
      import :: c_int32_t
      integer(c_int32_t), value :: year
    end function
    pure integer(c_int32_t) function c_jday(year, month, day) bind(C, name="jday")
      import :: c_int16_t, c_int32_t
      integer(c_int16_t), value :: year, month, day
    end function
    integer(c_int32_t) function c_jdate(julian, year, day) bind(C, name="jdate")
      import :: c_int32_t
      integer(c_int32_t), value :: julian
      integer(c_int32_t), intent(out) :: year, day
    end function

    pure subroutine c_ymdhms2ydmsec(year, month, day, hour, minute, second, year_out, day_out, msec) &
        bind(C, name="ymdhms2ydmsec")
      import :: c_int32_t
      integer(c_int32_t), value :: year, month, day, hour, minute, second
      integer(c_int32_t), intent(out) :: year_out, day_out, msec
    end subroutine
    pure subroutine c_addmsec(year, day, msec, delta) bind(C, name="addmsec")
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
    pure integer(c_int32_t) function c_leapseconds_since_1993(tai93) bind(C, name="leapseconds_since_1993")
      import :: c_double, c_int32_t
      real(c_double), value :: tai93
    end function
    pure integer(c_int32_t) function c_leapseconds_since_1993_unix(t) &
        bind(C, name="leapseconds_since_1993_unix")
      import :: c_double, c_int32_t
      real(c_double), value :: t
    end function
    pure real(c_double) function c_unix_to_tai93(t) bind(C, name="unix_to_tai93")
      import :: c_double
      real(c_double), value :: t
    end function
    pure real(c_double) function c_tai93_to_unix(tai93) bind(C, name="tai93_to_unix")
      import :: c_double
      real(c_double), value :: tai93
    end function
    pure real(c_double) function c_unix_to_tai58(t) bind(C, name="unix_to_tai58")
      import :: c_double
      real(c_double), value :: t
    end function
    pure real(c_double) function c_tai58_to_unix(tai58) bind(C, name="tai58_to_unix")
      import :: c_double
      real(c_double), value :: tai58
    end function
    pure real(c_double) function c_yds2tai93(year, day, secs) bind(C, name="yds2tai93")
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
    subroutine ymds2unix_n(n, year, month, day, secs, out) bind(C, name="ymds2unix_n")
      import :: c_double, c_int16_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int16_t), intent(in) :: year(*), month(*), day(*)
      real(c_double), intent(in) :: secs(*)
      real(c_double), intent(out) :: out(*)
    end subroutine
    subroutine unix2ymds_n(n, t, year, month, day, secs) bind(C, name="unix2ymds_n")
      import :: c_double, c_int16_t, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: t(*)
      integer(c_int16_t), intent(out) :: year(*), month(*), day(*)
      real(c_double), intent(out) :: secs(*)
    end subroutine
    subroutine unix2ymdhms_n(n, t, year, month, day, hour, minute, secs) &
        bind(C, name="unix2ymdhms_n")
      import :: c_double, c_int16_t, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: t(*)
      integer(c_int16_t), intent(out) :: year(*), month(*), day(*), hour(*), minute(*)
      real(c_double), intent(out) :: secs(*)
    end subroutine
    subroutine yd2md_n(n, year, doy, month, day) bind(C, name="yd2md_n")
      import :: c_int16_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int16_t), intent(in) :: year(*), doy(*)
      integer(c_int16_t), intent(out) :: month(*), day(*)
    end subroutine
    subroutine isleap_n(n, year, out) bind(C, name="isleap_n")
      import :: c_int32_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(in) :: year(*)
      integer(c_int32_t), intent(out) :: out(*)
    end subroutine
    subroutine jday_n(n, year, month, day, out) bind(C, name="jday_n")
      import :: c_int16_t, c_int32_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int16_t), intent(in) :: year(*), month(*), day(*)
      integer(c_int32_t), intent(out) :: out(*)
    end subroutine
    subroutine jdate_n(n, julian, year, day) bind(C, name="jdate_n")
      import :: c_int32_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(in) :: julian(*)
      integer(c_int32_t), intent(out) :: year(*), day(*)
    end subroutine
    subroutine ymdhms2ydmsec_n(n, year, month, day, hour, minute, second, year_out, day_out, &
                               msec) bind(C, name="ymdhms2ydmsec_n")
      import :: c_int32_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(in) :: year(*), month(*), day(*), hour(*), minute(*), second(*)
      integer(c_int32_t), intent(out) :: year_out(*), day_out(*), msec(*)
    end subroutine
    subroutine addmsec_n(n, year, day, msec, delta) bind(C, name="addmsec_n")
      import :: c_int32_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int32_t), intent(inout) :: year(*), day(*), msec(*)
      integer(c_int32_t), intent(in) :: delta(*)
    end subroutine
    integer(c_int) function leapseconds_since_1993_n(n, tai93, out) &
        bind(C, name="leapseconds_since_1993_n")
      import :: c_double, c_int, c_int32_t, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: tai93(*)
      integer(c_int32_t), intent(out) :: out(*)
    end function
    integer(c_int) function leapseconds_since_1993_unix_n(n, t, out) &
        bind(C, name="leapseconds_since_1993_unix_n")
      import :: c_double, c_int, c_int32_t, c_size_t
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: t(*)
      integer(c_int32_t), intent(out) :: out(*)
    end function
    integer(c_int) function yds2tai93_n(n, year, day, secs, out) bind(C, name="yds2tai93_n")
      import :: c_double, c_int, c_int16_t, c_size_t
      integer(c_size_t), value :: n
      integer(c_int16_t), intent(in) :: year(*), day(*)
      real(c_double), intent(in) :: secs(*)
      real(c_double), intent(out) :: out(*)
    end function
    ! Text readers: record i of text starts at character 1 + (i - 1) * width;
    ! a record ends at its width or at a zero byte, whichever comes first.
    integer(c_int) function isodate2unix_n(n, text, width, out) bind(C, name="isodate2unix_n")
      import :: c_char, c_double, c_int, c_size_t
      integer(c_size_t), value :: n, width
      character(kind=c_char), intent(in) :: text(*)
      real(c_double), intent(out) :: out(*)
    end function
    integer(c_int) function zulu2unix_n(n, text, width, out) bind(C, name="zulu2unix_n")
      import :: c_char, c_double, c_int, c_size_t
      integer(c_size_t), value :: n, width
      character(kind=c_char), intent(in) :: text(*)
      real(c_double), intent(out) :: out(*)
    end function
    ! Index (from 0) of the first record a text-in bulk form would cut short
    ! (unit 1 bytes, unit 4 code points narrowed into ascii), or n.
    integer(c_size_t) function sattime_text_check_n(n, text, width, unit, ascii) &
        bind(C, name="sattime_text_check_n")
      import :: c_int, c_ptr, c_size_t
      integer(c_size_t), value :: n, width
      type(c_ptr), value :: text, ascii
      integer(c_int), value :: unit
    end function
    integer(c_int) function date2ydmsec_n(n, text, width, year, day, msec) &
        bind(C, name="date2ydmsec_n")
      import :: c_char, c_int, c_int32_t, c_size_t
      integer(c_size_t), value :: n, width
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), intent(out) :: year(*), day(*), msec(*)
    end function
    integer(c_int) function isodate2ydmsec_n(n, text, width, year, day, msec) &
        bind(C, name="isodate2ydmsec_n")
      import :: c_char, c_int, c_int32_t, c_size_t
      integer(c_size_t), value :: n, width
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), intent(out) :: year(*), day(*), msec(*)
    end function
    ! The i-th path (from 0) the leap-second search tries under $QXVARROOT, as
    ! static C text; a null pointer past the last. sattime_leap_search_path
    ! gives it as a Fortran string.
    type(c_ptr) function c_sattime_leap_search_path(i) bind(C, name="sattime_leap_search_path")
      import :: c_ptr, c_size_t
      integer(c_size_t), value :: i
    end function
  end interface

  ! ---- Generic names: every kind of integer and real argument, elemental ----
  ! Scalars or conformable arrays of default or C kinds; each element is the
  ! C function's result.
  interface yds2unix
    module procedure yds2unix_i16_r8, yds2unix_i16_r4, yds2unix_int_r8, yds2unix_int_r4
  end interface
  interface yds2tai93
    module procedure yds2tai93_i16_r8, yds2tai93_i16_r4, yds2tai93_int_r8, yds2tai93_int_r4
  end interface
  interface ymds2unix
    module procedure ymds2unix_i16_r8, ymds2unix_i16_r4, ymds2unix_int_r8, ymds2unix_int_r4
  end interface
  interface jday
    module procedure jday_i16, jday_int
  end interface
  interface yd2md
    module procedure yd2md_i16, yd2md_int
  end interface
  interface unix2yds
    module procedure unix2yds_i16, unix2yds_int
  end interface
  interface unix2ymds
    module procedure unix2ymds_i16, unix2ymds_int
  end interface
  interface unix2ymdhms
    module procedure unix2ymdhms_i16, unix2ymdhms_int
  end interface
  interface jdate
    procedure c_jdate
  end interface
  interface isleap
    module procedure isleap_e
  end interface
  interface ymdhms2ydmsec
    module procedure ymdhms2ydmsec_e
  end interface
  interface addmsec
    module procedure addmsec_e
  end interface
  interface unix_to_tai93
    module procedure unix_to_tai93_e
  end interface
  interface tai93_to_unix
    module procedure tai93_to_unix_e
  end interface
  interface unix_to_tai58
    module procedure unix_to_tai58_e
  end interface
  interface tai58_to_unix
    module procedure tai58_to_unix_e
  end interface
  interface leapseconds_since_1993
    module procedure leapseconds_since_1993_e
  end interface
  interface leapseconds_since_1993_unix
    module procedure leapseconds_since_1993_unix_e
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
  integer(c_int), parameter, public :: SATTIME_LEAP_TAIUTC = 1, SATTIME_LEAP_LIST = 2, &
                                       SATTIME_LEAP_IERS = 3
  ! struct sattime_leap_status; path is C text, read it with sattime_leap_path.
  type, bind(C), public :: sattime_leap_status_t
    type(c_ptr) :: path
    integer(c_int) :: format
    integer(c_int32_t) :: steps, tai_utc
    real(c_double) :: last_step_unix, expiry_unix  ! expiry_unix is NaN when the file has none
    integer(c_int) :: expired
    integer(c_int32_t) :: stopped_line, irregular_step
    integer(c_int32_t) :: records  ! data lines read; 0: none (TAI-UTC 10 s throughout)
  end type
  public :: sattime_leap_status, sattime_leap_load, sattime_leap_path, c_sattime_leap_load, &
            sattime_leap_search_path, c_sattime_leap_search_path, sattime_leap_step
  interface
    integer(c_int) function sattime_leap_status(status) bind(C, name="sattime_leap_status")
      import :: c_int, sattime_leap_status_t
      type(sattime_leap_status_t), intent(out) :: status
    end function
    integer(c_int) function c_sattime_leap_load(path) bind(C, name="sattime_leap_load")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: path(*)
    end function
    ! Step i (from 0) of the TAI-UTC steps in use: the Unix seconds of the UTC
    ! midnight from which it holds and TAI-UTC from then on; SATTIME_ERANGE
    ! past the last.
    integer(c_int) function sattime_leap_step(i, unix_secs, tai_utc) &
        bind(C, name="sattime_leap_step")
      import :: c_double, c_int, c_int32_t, c_size_t
      integer(c_size_t), value :: i
      real(c_double), intent(out) :: unix_secs
      integer(c_int32_t), intent(out) :: tai_utc
    end function
  end interface

  ! ---- Leap-second data: the default table and why it is in use ------------
  integer(c_int), parameter, public :: SATTIME_LEAP_FROM_LOAD = 1, SATTIME_LEAP_FROM_FILE = 2, &
                                       SATTIME_LEAP_FROM_ROOT = 3, SATTIME_LEAP_FROM_FRESHEST = 4
  public :: sattime_leap_load_default, sattime_leap_default_path, sattime_leap_probe, &
            sattime_leap_origin, c_sattime_leap_load_ptr, c_sattime_leap_default_path, &
            c_sattime_leap_load_freshest, c_sattime_leap_probe, c_sattime_leap_origin
  interface
    ! sattime_leap_load with a C pointer: c_null_ptr loads the default table.
    integer(c_int) function c_sattime_leap_load_ptr(path) bind(C, name="sattime_leap_load")
      import :: c_int, c_ptr
      type(c_ptr), value :: path
    end function
    type(c_ptr) function c_sattime_leap_default_path(i) bind(C, name="sattime_leap_default_path")
      import :: c_ptr, c_size_t
      integer(c_size_t), value :: i
    end function
    ! paths: n C pointers to zero-terminated paths (c_loc of each).
    integer(c_int) function c_sattime_leap_load_freshest(paths, n) &
        bind(C, name="sattime_leap_load_freshest")
      import :: c_int, c_ptr, c_size_t
      type(c_ptr), intent(in) :: paths(*)
      integer(c_size_t), value :: n
    end function
    integer(c_int) function c_sattime_leap_probe(path, expiry_unix) bind(C, name="sattime_leap_probe")
      import :: c_char, c_double, c_int
      character(kind=c_char), intent(in) :: path(*)
      real(c_double), intent(out) :: expiry_unix
    end function
    integer(c_int) function c_sattime_leap_origin(buf, size) bind(C, name="sattime_leap_origin")
      import :: c_char, c_int, c_size_t
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
  end interface

  ! ---- Leap-second data: why a load failed -------------------------------------
  public :: sattime_leap_error, c_sattime_leap_error
  interface
    integer(c_int) function c_sattime_leap_error(path, line, buf, size) &
        bind(C, name="sattime_leap_error")
      import :: c_char, c_int, c_int32_t, c_ptr, c_size_t
      type(c_ptr), intent(out) :: path
      integer(c_int32_t), intent(out) :: line
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
  end interface

  ! Larger than any text a formatter writes.
  integer, parameter :: text_buffer = 64

contains

  ! ---- Specific procedures of the generic names ----------------------------

  elemental real(c_double) function yds2unix_i16_r8(year, day, secs)
    integer(c_int16_t), intent(in) :: year, day
    real(c_double), intent(in) :: secs
    yds2unix_i16_r8 = c_yds2unix(year, day, secs)
  end function

  elemental real(c_double) function yds2unix_i16_r4(year, day, secs)
    integer(c_int16_t), intent(in) :: year, day
    real, intent(in) :: secs
    yds2unix_i16_r4 = c_yds2unix(year, day, real(secs, c_double))
  end function

  elemental real(c_double) function yds2unix_int_r8(year, day, secs)
    integer, intent(in) :: year, day
    real(c_double), intent(in) :: secs
    yds2unix_int_r8 = c_yds2unix(narrow16(year), narrow16(day), secs)
  end function

  elemental real(c_double) function yds2unix_int_r4(year, day, secs)
    integer, intent(in) :: year, day
    real, intent(in) :: secs
    yds2unix_int_r4 = c_yds2unix(narrow16(year), narrow16(day), real(secs, c_double))
  end function

  elemental real(c_double) function yds2tai93_i16_r8(year, day, secs)
    integer(c_int16_t), intent(in) :: year, day
    real(c_double), intent(in) :: secs
    yds2tai93_i16_r8 = c_yds2tai93(year, day, secs)
  end function

  elemental real(c_double) function yds2tai93_i16_r4(year, day, secs)
    integer(c_int16_t), intent(in) :: year, day
    real, intent(in) :: secs
    yds2tai93_i16_r4 = c_yds2tai93(year, day, real(secs, c_double))
  end function

  elemental real(c_double) function yds2tai93_int_r8(year, day, secs)
    integer, intent(in) :: year, day
    real(c_double), intent(in) :: secs
    yds2tai93_int_r8 = c_yds2tai93(narrow16(year), narrow16(day), secs)
  end function

  elemental real(c_double) function yds2tai93_int_r4(year, day, secs)
    integer, intent(in) :: year, day
    real, intent(in) :: secs
    yds2tai93_int_r4 = c_yds2tai93(narrow16(year), narrow16(day), real(secs, c_double))
  end function

  elemental real(c_double) function ymds2unix_i16_r8(year, month, day, secs)
    integer(c_int16_t), intent(in) :: year, month, day
    real(c_double), intent(in) :: secs
    ymds2unix_i16_r8 = c_ymds2unix(year, month, day, secs)
  end function

  elemental real(c_double) function ymds2unix_i16_r4(year, month, day, secs)
    integer(c_int16_t), intent(in) :: year, month, day
    real, intent(in) :: secs
    ymds2unix_i16_r4 = c_ymds2unix(year, month, day, real(secs, c_double))
  end function

  elemental real(c_double) function ymds2unix_int_r8(year, month, day, secs)
    integer, intent(in) :: year, month, day
    real(c_double), intent(in) :: secs
    ymds2unix_int_r8 = c_ymds2unix(narrow16(year), narrow16(month), narrow16(day), secs)
  end function

  elemental real(c_double) function ymds2unix_int_r4(year, month, day, secs)
    integer, intent(in) :: year, month, day
    real, intent(in) :: secs
    ymds2unix_int_r4 = c_ymds2unix(narrow16(year), narrow16(month), narrow16(day), real(secs, c_double))
  end function

  elemental integer(c_int32_t) function jday_i16(year, month, day)
    integer(c_int16_t), intent(in) :: year, month, day
    jday_i16 = c_jday(year, month, day)
  end function

  elemental integer(c_int32_t) function jday_int(year, month, day)
    integer, intent(in) :: year, month, day
    jday_int = c_jday(narrow16(year), narrow16(month), narrow16(day))
  end function

  elemental subroutine yd2md_i16(year, doy, month, day)
    integer(c_int16_t), intent(in) :: year, doy
    integer(c_int16_t), intent(out) :: month, day
    call c_yd2md(year, doy, month, day)
  end subroutine

  elemental subroutine yd2md_int(year, doy, month, day)
    integer, intent(in) :: year, doy
    integer, intent(out) :: month, day
    integer(c_int16_t) :: m, d
    call c_yd2md(narrow16(year), narrow16(doy), m, d)
    month = m
    day = d
  end subroutine

  elemental subroutine unix2yds_i16(t, year, day, secs)
    real(c_double), intent(in) :: t
    integer(c_int16_t), intent(out) :: year, day
    real(c_double), intent(out) :: secs
    call c_unix2yds(t, year, day, secs)
  end subroutine

  elemental subroutine unix2yds_int(t, year, day, secs)
    real(c_double), intent(in) :: t
    integer, intent(out) :: year, day
    real(c_double), intent(out) :: secs
    integer(c_int16_t) :: year16, day16
    call c_unix2yds(t, year16, day16, secs)
    year = year16
    day = day16
  end subroutine

  elemental subroutine unix2ymds_i16(t, year, month, day, secs)
    real(c_double), intent(in) :: t
    integer(c_int16_t), intent(out) :: year, month, day
    real(c_double), intent(out) :: secs
    call c_unix2ymds(t, year, month, day, secs)
  end subroutine

  elemental subroutine unix2ymds_int(t, year, month, day, secs)
    real(c_double), intent(in) :: t
    integer, intent(out) :: year, month, day
    real(c_double), intent(out) :: secs
    integer(c_int16_t) :: year16, month16, day16
    call c_unix2ymds(t, year16, month16, day16, secs)
    year = year16
    month = month16
    day = day16
  end subroutine

  elemental subroutine unix2ymdhms_i16(t, year, month, day, hour, minute, secs)
    real(c_double), intent(in) :: t
    integer(c_int16_t), intent(out) :: year, month, day, hour, minute
    real(c_double), intent(out) :: secs
    call c_unix2ymdhms(t, year, month, day, hour, minute, secs)
  end subroutine

  elemental subroutine unix2ymdhms_int(t, year, month, day, hour, minute, secs)
    real(c_double), intent(in) :: t
    integer, intent(out) :: year, month, day, hour, minute
    real(c_double), intent(out) :: secs
    integer(c_int16_t) :: year16, month16, day16, hour16, minute16
    call c_unix2ymdhms(t, year16, month16, day16, hour16, minute16, secs)
    year = year16
    month = month16
    day = day16
    hour = hour16
    minute = minute16
  end subroutine

  elemental integer(c_int32_t) function isleap_e(year)
    integer(c_int32_t), intent(in) :: year
    isleap_e = c_isleap(year)
  end function

  elemental subroutine ymdhms2ydmsec_e(year, month, day, hour, minute, second, year_out, &
                                       day_out, msec)
    integer(c_int32_t), intent(in) :: year, month, day, hour, minute, second
    integer(c_int32_t), intent(out) :: year_out, day_out, msec
    call c_ymdhms2ydmsec(year, month, day, hour, minute, second, year_out, day_out, msec)
  end subroutine

  elemental subroutine addmsec_e(year, day, msec, delta)
    integer(c_int32_t), intent(inout) :: year, day, msec
    integer(c_int32_t), intent(in) :: delta
    call c_addmsec(year, day, msec, delta)
  end subroutine

  elemental real(c_double) function unix_to_tai93_e(t)
    real(c_double), intent(in) :: t
    unix_to_tai93_e = c_unix_to_tai93(t)
  end function

  elemental real(c_double) function tai93_to_unix_e(tai93)
    real(c_double), intent(in) :: tai93
    tai93_to_unix_e = c_tai93_to_unix(tai93)
  end function

  elemental real(c_double) function unix_to_tai58_e(t)
    real(c_double), intent(in) :: t
    unix_to_tai58_e = c_unix_to_tai58(t)
  end function

  elemental real(c_double) function tai58_to_unix_e(tai58)
    real(c_double), intent(in) :: tai58
    tai58_to_unix_e = c_tai58_to_unix(tai58)
  end function

  elemental integer(c_int32_t) function leapseconds_since_1993_e(tai93)
    real(c_double), intent(in) :: tai93
    leapseconds_since_1993_e = c_leapseconds_since_1993(tai93)
  end function

  elemental integer(c_int32_t) function leapseconds_since_1993_unix_e(t)
    real(c_double), intent(in) :: t
    leapseconds_since_1993_unix_e = c_leapseconds_since_1993_unix(t)
  end function

  ! A default integer narrowed to the 16 bits of the C date fields; a value
  ! outside them stops, as a silent wrap would give another date.
  elemental integer(c_int16_t) function narrow16(value)
    integer, intent(in) :: value
    if (value < -huge(0_c_int16_t) - 1 .or. value > huge(0_c_int16_t)) &
      error stop 'sattime: a date field does not fit int16_t'
    narrow16 = int(value, c_int16_t)
  end function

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

  ! The i-th path (from 0) the leap-second search tries under $QXVARROOT,
  ! e.g. 'common/tai-utc.dat' for 0; '' past the last.
  function sattime_leap_search_path(i) result(path)
    integer, intent(in) :: i
    character(len=:), allocatable :: path
    if (i < 0) then
      path = ''
    else
      path = from_c(c_sattime_leap_search_path(int(i, c_size_t)))
    end if
  end function

  ! The default table, as sattime_leap_load(NULL): $SATTIME_LEAP_FILE, else
  ! the $QXVARROOT search, else the freshest of sattime_leap_default_path's.
  integer(c_int) function sattime_leap_load_default() result(status)
    status = c_sattime_leap_load_ptr(c_null_ptr)
  end function

  ! The i-th (from 0) file the default choice weighs; '' past the last.
  function sattime_leap_default_path(i) result(path)
    integer, intent(in) :: i
    character(len=:), allocatable :: path
    if (i < 0) then
      path = ''
    else
      path = from_c(c_sattime_leap_default_path(int(i, c_size_t)))
    end if
  end function

  ! The status of reading path without using it; its expiry (NaN if none).
  integer(c_int) function sattime_leap_probe(path, expiry_unix) result(status)
    character(len=*), intent(in) :: path
    real(c_double), intent(out) :: expiry_unix
    status = c_sattime_leap_probe(to_c(path), expiry_unix)
  end function

  ! Why this thread's last failed leap-second load failed: its negative
  ! status (SATTIME_OK when none has failed), the file ('' when none), the
  ! 1-based line at fault (0 when no one line is) and what is wrong.
  integer(c_int) function sattime_leap_error(path, line, text) result(status)
    character(len=:), allocatable, intent(out) :: path, text
    integer(c_int32_t), intent(out) :: line
    type(c_ptr) :: c_path
    character(kind=c_char) :: buf(256)
    integer :: n
    status = c_sattime_leap_error(c_path, line, buf, int(size(buf), c_size_t))
    path = from_c(c_path)
    n = 0
    do while (n < size(buf))
      if (buf(n + 1) == c_null_char) exit
      n = n + 1
    end do
    allocate(character(len=n) :: text)
    text = transfer(buf(1:n), text)
  end function

  ! Why the table in use is in use: a SATTIME_LEAP_FROM_ code (or a negative
  ! status) and the text.
  integer(c_int) function sattime_leap_origin(text) result(origin)
    character(len=:), allocatable, intent(out) :: text
    character(kind=c_char) :: buf(2048)
    integer :: n
    origin = c_sattime_leap_origin(buf, int(size(buf), c_size_t))
    n = 0
    do while (n < size(buf))
      if (buf(n + 1) == c_null_char) exit
      n = n + 1
    end do
    allocate(character(len=n) :: text)
    text = transfer(buf(1:n), text)
  end function

end module sattime

! Exact instants and time scales: whole TAI seconds since 1958-01-01T00:00:00
! TAI plus attoseconds (type sattime_instant), read as calendar fields
! (type sattime_civil) in TAI, UTC (second 60 inside an inserted second), GPS
! and TT. The numeric functions are the C functions themselves; parse and
! format take and give Fortran strings (trailing blanks dropped on the way in,
! blank padding on the way out), their raw C forms public as c_<name>. Every
! function returns a status and never ends the program.
!
! Example:
!   use sattime_instants
!   type(sattime_instant) :: t
!   character(len=40) :: text
!   if (sattime_parse('2016-12-31T23:59:60.5Z', SATTIME_UTC, t) == SATTIME_OK) &
!     status = sattime_format(t, SATTIME_TAI, 'A', 3, text)  ! 2017-01-01T00:00:36.500
module sattime_instants
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_int, c_int32_t, c_int64_t, &
                                         c_null_char, c_size_t
  use sattime, only: SATTIME_OK, SATTIME_EBADTEXT, SATTIME_EBADZONE, SATTIME_ERANGE, &
                     SATTIME_ESIZE, SATTIME_ENOROOT, SATTIME_ENOFILE, SATTIME_EFULL, &
                     SATTIME_EREAD, SATTIME_EHASH, SATTIME_EFIELD, SATTIME_EARG
  implicit none
  private

  public :: SATTIME_OK, SATTIME_EBADTEXT, SATTIME_EBADZONE, SATTIME_ERANGE, SATTIME_ESIZE, &
            SATTIME_ENOROOT, SATTIME_ENOFILE, SATTIME_EFULL, SATTIME_EREAD, SATTIME_EHASH, &
            SATTIME_EFIELD, SATTIME_EARG

  integer(c_int), parameter, public :: SATTIME_TAI = 0, SATTIME_UTC = 1, SATTIME_GPS = 2, &
                                       SATTIME_TT = 3
  ! Longest text of sattime_format: form A, 18 digits and 'Z'.
  integer, parameter, public :: SATTIME_INSTANT_TEXT_LEN = 38

  type, bind(C), public :: sattime_instant
    integer(c_int64_t) :: sec = 0   ! whole TAI seconds since 1958-01-01T00:00:00 TAI
    integer(c_int64_t) :: asec = 0  ! attoseconds after sec, 0..10**18-1
  end type

  type, bind(C), public :: sattime_civil
    integer(c_int32_t) :: year = 0, month = 0, day = 0, yday = 0  ! month 0: use yday
    integer(c_int32_t) :: hour = 0, minute = 0, second = 0
    integer(c_int64_t) :: asec = 0
  end type

  public :: sattime_from_civil, sattime_to_civil, sattime_from_unix, sattime_to_unix, &
            sattime_from_tai58, sattime_to_tai58, sattime_from_tai93, sattime_to_tai93, &
            sattime_to_gps_week, sattime_from_gps_week, sattime_add, sattime_diff, &
            sattime_from_unix_n, sattime_to_unix_n
  public :: sattime_from_tai58_n, sattime_to_tai58_n, sattime_from_tai93_n, sattime_to_tai93_n
  public :: sattime_parse, sattime_format, sattime_parse_n, sattime_format_n
  public :: c_sattime_parse, c_sattime_format, c_sattime_parse_n, c_sattime_format_n
  ! Civil fields as text on the proleptic calendar, no scale.
  public :: sattime_civil_check, sattime_civil_format, sattime_civil_parse
  public :: c_sattime_civil_check, c_sattime_civil_format, c_sattime_civil_parse
  ! Decimal seconds as text, read exactly.
  public :: sattime_decimal_parse, c_sattime_decimal_parse

  interface
    integer(c_int) function sattime_from_civil(c, scale, out) bind(C, name="sattime_from_civil")
      import :: c_int, sattime_civil, sattime_instant
      type(sattime_civil), intent(in) :: c
      integer(c_int), value :: scale
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_to_civil(t, scale, out) bind(C, name="sattime_to_civil")
      import :: c_int, sattime_civil, sattime_instant
      type(sattime_instant), value :: t
      integer(c_int), value :: scale
      type(sattime_civil), intent(out) :: out
    end function
    integer(c_int) function sattime_from_unix(t, out) bind(C, name="sattime_from_unix")
      import :: c_double, c_int, sattime_instant
      real(c_double), value :: t
      type(sattime_instant), intent(out) :: out
    end function
    real(c_double) function sattime_to_unix(t) bind(C, name="sattime_to_unix")
      import :: c_double, sattime_instant
      type(sattime_instant), value :: t
    end function
    integer(c_int) function sattime_from_tai58(s, out) bind(C, name="sattime_from_tai58")
      import :: c_double, c_int, sattime_instant
      real(c_double), value :: s
      type(sattime_instant), intent(out) :: out
    end function
    real(c_double) function sattime_to_tai58(t) bind(C, name="sattime_to_tai58")
      import :: c_double, sattime_instant
      type(sattime_instant), value :: t
    end function
    integer(c_int) function sattime_from_tai93(s, out) bind(C, name="sattime_from_tai93")
      import :: c_double, c_int, sattime_instant
      real(c_double), value :: s
      type(sattime_instant), intent(out) :: out
    end function
    real(c_double) function sattime_to_tai93(t) bind(C, name="sattime_to_tai93")
      import :: c_double, sattime_instant
      type(sattime_instant), value :: t
    end function
    integer(c_int) function sattime_to_gps_week(t, week, second, asec) &
        bind(C, name="sattime_to_gps_week")
      import :: c_int, c_int32_t, c_int64_t, sattime_instant
      type(sattime_instant), value :: t
      integer(c_int32_t), intent(out) :: week, second
      integer(c_int64_t), intent(out) :: asec
    end function
    integer(c_int) function sattime_from_gps_week(week, second, asec, out) &
        bind(C, name="sattime_from_gps_week")
      import :: c_int, c_int32_t, c_int64_t, sattime_instant
      integer(c_int32_t), value :: week, second
      integer(c_int64_t), value :: asec
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_add(t, sec, asec, out) bind(C, name="sattime_add")
      import :: c_int, c_int64_t, sattime_instant
      type(sattime_instant), value :: t
      integer(c_int64_t), value :: sec, asec
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_diff(a, b, sec, asec) bind(C, name="sattime_diff")
      import :: c_int, c_int64_t, sattime_instant
      type(sattime_instant), value :: a, b
      integer(c_int64_t), intent(out) :: sec, asec
    end function
    integer(c_int) function sattime_from_unix_n(n, t, out, status) &
        bind(C, name="sattime_from_unix_n")
      import :: c_double, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: t(*)
      type(sattime_instant), intent(inout) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_to_unix_n(n, t, out, status) bind(C, name="sattime_to_unix_n")
      import :: c_double, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n
      type(sattime_instant), intent(in) :: t(*)
      real(c_double), intent(out) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_from_tai58_n(n, s, out, status) &
        bind(C, name="sattime_from_tai58_n")
      import :: c_double, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: s(*)
      type(sattime_instant), intent(inout) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_to_tai58_n(n, t, out, status) &
        bind(C, name="sattime_to_tai58_n")
      import :: c_double, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n
      type(sattime_instant), intent(in) :: t(*)
      real(c_double), intent(out) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_from_tai93_n(n, s, out, status) &
        bind(C, name="sattime_from_tai93_n")
      import :: c_double, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n
      real(c_double), intent(in) :: s(*)
      type(sattime_instant), intent(inout) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_to_tai93_n(n, t, out, status) &
        bind(C, name="sattime_to_tai93_n")
      import :: c_double, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n
      type(sattime_instant), intent(in) :: t(*)
      real(c_double), intent(out) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function c_sattime_decimal_parse(text, n, sec, asec) &
        bind(C, name="sattime_decimal_parse")
      import :: c_char, c_int, c_int64_t, c_size_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_size_t), value :: n
      integer(c_int64_t), intent(inout) :: sec, asec
    end function
    integer(c_int) function c_sattime_parse(text, scale, out) bind(C, name="sattime_parse")
      import :: c_char, c_int, sattime_instant
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int), value :: scale
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function c_sattime_format(t, scale, form, digits, buf, size) &
        bind(C, name="sattime_format")
      import :: c_char, c_int, c_size_t, sattime_instant
      type(sattime_instant), value :: t
      integer(c_int), value :: scale, digits
      character(kind=c_char), value :: form
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function c_sattime_parse_n(n, text, width, scale, out, status) &
        bind(C, name="sattime_parse_n")
      import :: c_char, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n, width
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int), value :: scale
      type(sattime_instant), intent(inout) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function c_sattime_format_n(n, t, scale, form, digits, out, width, status) &
        bind(C, name="sattime_format_n")
      import :: c_char, c_int, c_size_t, sattime_instant
      integer(c_size_t), value :: n, width
      type(sattime_instant), intent(in) :: t(*)
      integer(c_int), value :: scale, digits
      character(kind=c_char), value :: form
      character(kind=c_char), intent(out) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function c_sattime_civil_check(c, why, size) bind(C, name="sattime_civil_check")
      import :: c_char, c_int, c_size_t, sattime_civil
      type(sattime_civil), intent(in) :: c
      character(kind=c_char), intent(out) :: why(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function c_sattime_civil_format(c, form, digits, buf, size) &
        bind(C, name="sattime_civil_format")
      import :: c_char, c_int, c_size_t, sattime_civil
      type(sattime_civil), intent(in) :: c
      character(kind=c_char), value :: form
      integer(c_int), value :: digits
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function c_sattime_civil_parse(text, out, east) bind(C, name="sattime_civil_parse")
      import :: c_char, c_int, c_int32_t, sattime_civil
      character(kind=c_char), intent(in) :: text(*)
      type(sattime_civil), intent(out) :: out
      integer(c_int32_t), intent(out) :: east
    end function
  end interface

contains

  ! Strict ISO 8601 / CCSDS ASCII text to an instant; trailing blanks of
  ! text are dropped first.
  integer(c_int) function sattime_parse(text, scale, out) result(status)
    character(len=*), intent(in) :: text
    integer(c_int), intent(in) :: scale
    type(sattime_instant), intent(out) :: out
    status = c_sattime_parse(trim(text) // c_null_char, scale, out)
  end function

  ! Form 'A' or 'B' with digits (0..18) truncated fraction digits into text,
  ! blank-padded; SATTIME_ESIZE (text blank) when it is too short.
  integer(c_int) function sattime_format(t, scale, form, digits, text) result(status)
    type(sattime_instant), intent(in) :: t
    integer(c_int), intent(in) :: scale, digits
    character(len=1), intent(in) :: form
    character(len=*), intent(out) :: text
    character(kind=c_char) :: buf(SATTIME_INSTANT_TEXT_LEN + 1)
    character(kind=c_char) :: f
    integer :: i
    f = form  ! through a local: gfortran 12 garbles a dummy character passed by value
    text = ''
    status = c_sattime_format(t, scale, f, digits, buf, &
                              int(min(len(text), SATTIME_INSTANT_TEXT_LEN) + 1, c_size_t))
    if (status /= 0) return
    do i = 1, min(len(text), SATTIME_INSTANT_TEXT_LEN)
      if (buf(i) == c_null_char) exit
      text(i:i) = buf(i)
    end do
  end function

  ! Each element of text (blank-padded, as Fortran keeps it) to out(i), its
  ! status in status(i); returns the first failing element's status.
  integer(c_int) function sattime_parse_n(text, scale, out, status) result(first)
    character(len=*), intent(in) :: text(:)
    integer(c_int), intent(in) :: scale
    type(sattime_instant), intent(inout) :: out(:)
    integer(c_int), intent(out) :: status(:)
    character(kind=c_char, len=len(text)) :: records(size(text))
    records = text
    if (size(out) < size(text) .or. size(status) < size(text)) then
      first = -4  ! SATTIME_ESIZE
      return
    end if
    first = c_sattime_parse_n(int(size(text), c_size_t), records, int(len(text), c_size_t), &
                              scale, out, status)
  end function

  ! Each t(i) as text(i), blank-padded ("" where an element fails).
  integer(c_int) function sattime_format_n(t, scale, form, digits, text, status) result(first)
    type(sattime_instant), intent(in) :: t(:)
    integer(c_int), intent(in) :: scale, digits
    character(len=1), intent(in) :: form
    character(len=*), intent(out) :: text(:)
    integer(c_int), intent(out) :: status(:)
    integer, parameter :: width = SATTIME_INSTANT_TEXT_LEN + 1
    character(kind=c_char) :: buf(width * max(size(t), 1))
    character(kind=c_char) :: f
    integer :: i, j
    f = form
    text = ''
    if (size(text) < size(t) .or. size(status) < size(t)) then
      first = -4  ! SATTIME_ESIZE
      return
    end if
    first = c_sattime_format_n(int(size(t), c_size_t), t, scale, f, digits, buf, &
                               int(width, c_size_t), status)
    if (first == SATTIME_EARG) return
    do i = 1, size(t)
      do j = 1, min(len(text), width - 1)
        if (buf((i - 1) * width + j) == c_null_char) exit
        text(i)(j:j) = buf((i - 1) * width + j)
      end do
    end do
  end function

  ! SATTIME_OK when the fields are in range on the proleptic calendar; else
  ! the status, and in why (blank-padded) the first field out of range.
  integer(c_int) function sattime_civil_check(c, why) result(status)
    type(sattime_civil), intent(in) :: c
    character(len=*), intent(out), optional :: why
    character(kind=c_char) :: buf(96)
    integer :: i
    status = c_sattime_civil_check(c, buf, int(size(buf), c_size_t))
    if (.not. present(why)) return
    why = ''
    do i = 1, min(len(why), size(buf))
      if (buf(i) == c_null_char) exit
      why(i:i) = buf(i)
    end do
  end function

  ! Civil fields as form 'A' or 'B' text with digits fraction digits, no
  ! scale and no zone, blank-padded; SATTIME_ESIZE (text blank) when too short.
  integer(c_int) function sattime_civil_format(c, form, digits, text) result(status)
    type(sattime_civil), intent(in) :: c
    character(len=1), intent(in) :: form
    integer(c_int), intent(in) :: digits
    character(len=*), intent(out) :: text
    character(kind=c_char) :: buf(SATTIME_INSTANT_TEXT_LEN + 1)
    character(kind=c_char) :: f
    integer :: i
    f = form
    text = ''
    status = c_sattime_civil_format(c, f, digits, buf, &
                                    int(min(len(text), SATTIME_INSTANT_TEXT_LEN) + 1, c_size_t))
    if (status /= 0) return
    do i = 1, min(len(text), SATTIME_INSTANT_TEXT_LEN)
      if (buf(i) == c_null_char) exit
      text(i:i) = buf(i)
    end do
  end function

  ! A decimal count of seconds (trailing blanks of text dropped) to its floor
  ! sec and the attoseconds asec after it, exactly; both are left as they
  ! were unless SATTIME_OK.
  integer(c_int) function sattime_decimal_parse(text, sec, asec) result(status)
    character(len=*), intent(in) :: text
    integer(c_int64_t), intent(inout) :: sec, asec
    status = c_sattime_decimal_parse(text, int(len_trim(text), c_size_t), sec, asec)
  end function

  ! Text (trailing blanks dropped) to civil fields and the zone's offset east
  ! of UTC in seconds.
  integer(c_int) function sattime_civil_parse(text, out, east) result(status)
    character(len=*), intent(in) :: text
    type(sattime_civil), intent(out) :: out
    integer(c_int32_t), intent(out) :: east
    status = c_sattime_civil_parse(trim(text) // c_null_char, out, east)
  end function

end module sattime_instants

! Counts since an epoch (type sattime_epoch): named epochs, CF time units,
! and counts to instants and back, one value or many. Every function returns
! SATTIME_OK or a negative SATTIME_E* status and writes nothing on error.
!
! Example:
!   use sattime_epochs
!   type(sattime_epoch) :: e
!   type(sattime_instant) :: t
!   status = sattime_epoch_named('tt2000', e)
!   status = sattime_from_count(e, 536500869184000000_c_int64_t, t)  ! 2017-01-01T00:00:00Z
module sattime_epochs
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_int, c_int64_t, c_null_char, &
                                         c_size_t
  use sattime_instants, only: sattime_instant
  implicit none
  private

  public :: sattime_instant
  ! Calendar time at 86400 s a day (Unix, NTP, MJD, CF standard counts).
  integer(c_int), parameter, public :: SATTIME_POSIX = 4

  type, bind(C), public :: sattime_epoch
    integer(c_int) :: scale = 0           ! SATTIME_TAI, _UTC, _GPS, _TT (elapsed) or SATTIME_POSIX
    type(sattime_instant) :: origin       ! elapsed: the instant; POSIX: Unix seconds, attoseconds
    integer(c_int64_t) :: unit_num = 1    ! one tick is unit_num / unit_den seconds
    integer(c_int64_t) :: unit_den = 1
  end type

  public :: sattime_epoch_named, sattime_epoch_cf, sattime_from_count, sattime_from_countf, &
            sattime_to_count, sattime_to_countf, sattime_from_count_n, sattime_from_countf_n, &
            sattime_to_count_n, sattime_to_countf_n
  public :: c_sattime_epoch_named, c_sattime_epoch_cf

  interface
    integer(c_int) function c_sattime_epoch_named(name, out) bind(C, name="sattime_epoch_named")
      import :: c_char, c_int, sattime_epoch
      character(kind=c_char), intent(in) :: name(*)
      type(sattime_epoch), intent(out) :: out
    end function
    integer(c_int) function c_sattime_epoch_cf(units, calendar, units_metadata, out) &
        bind(C, name="sattime_epoch_cf")
      import :: c_char, c_int, sattime_epoch
      character(kind=c_char), intent(in) :: units(*), calendar(*), units_metadata(*)
      type(sattime_epoch), intent(out) :: out
    end function
    integer(c_int) function sattime_from_count(e, count, out) bind(C, name="sattime_from_count")
      import :: c_int, c_int64_t, sattime_epoch, sattime_instant
      type(sattime_epoch), intent(in) :: e
      integer(c_int64_t), value :: count
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_from_countf(e, count, out) bind(C, name="sattime_from_countf")
      import :: c_double, c_int, sattime_epoch, sattime_instant
      type(sattime_epoch), intent(in) :: e
      real(c_double), value :: count
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_to_count(e, t, count) bind(C, name="sattime_to_count")
      import :: c_int, c_int64_t, sattime_epoch, sattime_instant
      type(sattime_epoch), intent(in) :: e
      type(sattime_instant), value :: t
      integer(c_int64_t), intent(out) :: count
    end function
    integer(c_int) function sattime_to_countf(e, t, count) bind(C, name="sattime_to_countf")
      import :: c_double, c_int, sattime_epoch, sattime_instant
      type(sattime_epoch), intent(in) :: e
      type(sattime_instant), value :: t
      real(c_double), intent(out) :: count
    end function
    integer(c_int) function sattime_from_count_n(n, e, count, out, status) &
        bind(C, name="sattime_from_count_n")
      import :: c_int, c_int64_t, c_size_t, sattime_epoch, sattime_instant
      integer(c_size_t), value :: n
      type(sattime_epoch), intent(in) :: e
      integer(c_int64_t), intent(in) :: count(*)
      type(sattime_instant), intent(inout) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_from_countf_n(n, e, count, out, status) &
        bind(C, name="sattime_from_countf_n")
      import :: c_double, c_int, c_size_t, sattime_epoch, sattime_instant
      integer(c_size_t), value :: n
      type(sattime_epoch), intent(in) :: e
      real(c_double), intent(in) :: count(*)
      type(sattime_instant), intent(inout) :: out(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_to_count_n(n, e, t, count, status) &
        bind(C, name="sattime_to_count_n")
      import :: c_int, c_int64_t, c_size_t, sattime_epoch, sattime_instant
      integer(c_size_t), value :: n
      type(sattime_epoch), intent(in) :: e
      type(sattime_instant), intent(in) :: t(*)
      integer(c_int64_t), intent(inout) :: count(*)
      integer(c_int), intent(out) :: status(*)
    end function
    integer(c_int) function sattime_to_countf_n(n, e, t, count, status) &
        bind(C, name="sattime_to_countf_n")
      import :: c_double, c_int, c_size_t, sattime_epoch, sattime_instant
      integer(c_size_t), value :: n
      type(sattime_epoch), intent(in) :: e
      type(sattime_instant), intent(in) :: t(*)
      real(c_double), intent(out) :: count(*)
      integer(c_int), intent(out) :: status(*)
    end function
  end interface

contains

  ! The named epoch (trailing blanks of name dropped).
  integer(c_int) function sattime_epoch_named(name, out) result(status)
    character(len=*), intent(in) :: name
    type(sattime_epoch), intent(out) :: out
    status = c_sattime_epoch_named(trim(name) // c_null_char, out)
  end function

  ! The epoch of CF attributes; a blank calendar is "standard", a blank
  ! units_metadata none.
  integer(c_int) function sattime_epoch_cf(units, calendar, units_metadata, out) result(status)
    character(len=*), intent(in) :: units, calendar, units_metadata
    type(sattime_epoch), intent(out) :: out
    status = c_sattime_epoch_cf(trim(units) // c_null_char, trim(calendar) // c_null_char, &
                                trim(units_metadata) // c_null_char, out)
  end function

end module sattime_epochs

! Satellite navigation time: the scale numbers of Galileo, BeiDou, GLONASS,
! QZSS and NavIC time (for sattime_parse and the other instant functions),
! the weeks of each system with broadcast-week resolution, the GLONASS day
! numbering, and RINEX observation epoch records. Every function returns
! SATTIME_OK or a status (SATTIME_NOEPOCH, positive, for an event record
! without a date) and writes nothing on error.
!
! Example:
!   use sattime_gnss
!   type(sattime_instant) :: t
!   integer(c_int32_t) :: week
!   status = sattime_parse('2022-11-30T12:00:00', SATTIME_GPS, t)
!   status = sattime_gnss_week_resolve(SATTIME_GPS, 190, 10, t, week)  ! week 2238
module sattime_gnss
  use, intrinsic :: iso_c_binding, only: c_char, c_int, c_int32_t, c_int64_t, c_null_char, &
                                         c_size_t
  use sattime, only: SATTIME_NOEPOCH
  use sattime_instants, only: sattime_instant, SATTIME_GPS
  implicit none
  private

  public :: sattime_instant, SATTIME_NOEPOCH, SATTIME_GPS
  integer(c_int), parameter, public :: SATTIME_GST = 5, SATTIME_BDT = 6, SATTIME_GLONASS = 7, &
                                       SATTIME_QZSST = 8, SATTIME_IRNSST = 9
  ! Columns of a RINEX 2 and a RINEX 3/4 epoch record through the count.
  integer, parameter, public :: SATTIME_RINEX2_EPOCH_LEN = 32, SATTIME_RINEX3_EPOCH_LEN = 35

  public :: sattime_to_gnss_week, sattime_from_gnss_week, sattime_gnss_week_resolve, &
            sattime_to_glonass_day, sattime_from_glonass_day, sattime_rinex_epoch_parse, &
            sattime_rinex_epoch_format
  public :: c_sattime_rinex_epoch_parse, c_sattime_rinex_epoch_format

  interface
    integer(c_int) function sattime_to_gnss_week(scale, t, week, second, asec) &
        bind(C, name="sattime_to_gnss_week")
      import :: c_int, c_int32_t, c_int64_t, sattime_instant
      integer(c_int), value :: scale
      type(sattime_instant), value :: t
      integer(c_int32_t), intent(out) :: week, second
      integer(c_int64_t), intent(out) :: asec
    end function
    integer(c_int) function sattime_from_gnss_week(scale, week, second, asec, out) &
        bind(C, name="sattime_from_gnss_week")
      import :: c_int, c_int32_t, c_int64_t, sattime_instant
      integer(c_int), value :: scale
      integer(c_int32_t), value :: week, second
      integer(c_int64_t), value :: asec
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_gnss_week_resolve(scale, broadcast_week, bits, near, week) &
        bind(C, name="sattime_gnss_week_resolve")
      import :: c_int, c_int32_t, sattime_instant
      integer(c_int), value :: scale
      integer(c_int32_t), value :: broadcast_week
      integer(c_int), value :: bits
      type(sattime_instant), value :: near
      integer(c_int32_t), intent(out) :: week
    end function
    integer(c_int) function sattime_to_glonass_day(t, n4, nt, second, asec) &
        bind(C, name="sattime_to_glonass_day")
      import :: c_int, c_int32_t, c_int64_t, sattime_instant
      type(sattime_instant), value :: t
      integer(c_int32_t), intent(out) :: n4, nt, second
      integer(c_int64_t), intent(out) :: asec
    end function
    integer(c_int) function sattime_from_glonass_day(n4, nt, second, asec, out) &
        bind(C, name="sattime_from_glonass_day")
      import :: c_int, c_int32_t, c_int64_t, sattime_instant
      integer(c_int32_t), value :: n4, nt, second
      integer(c_int64_t), value :: asec
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function c_sattime_rinex_epoch_parse(line, n, scale, out, flag, count) &
        bind(C, name="sattime_rinex_epoch_parse")
      import :: c_char, c_int, c_size_t, sattime_instant
      character(kind=c_char), intent(in) :: line(*)
      integer(c_size_t), value :: n
      integer(c_int), value :: scale
      type(sattime_instant), intent(inout) :: out
      integer(c_int), intent(out) :: flag, count
    end function
    integer(c_int) function c_sattime_rinex_epoch_format(version, t, scale, flag, count, buf, &
                                                         size) &
        bind(C, name="sattime_rinex_epoch_format")
      import :: c_char, c_int, c_size_t, sattime_instant
      integer(c_int), value :: version
      type(sattime_instant), value :: t
      integer(c_int), value :: scale, flag, count
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_size_t), value :: size
    end function
  end interface

contains

  ! An epoch record held in line (its trailing blanks are passed too, and
  ! are what follows the count). t is left as it was unless SATTIME_OK.
  integer(c_int) function sattime_rinex_epoch_parse(line, scale, t, flag, count) result(status)
    character(len=*), intent(in) :: line
    integer(c_int), intent(in) :: scale
    type(sattime_instant), intent(inout) :: t
    integer(c_int), intent(out) :: flag, count
    status = c_sattime_rinex_epoch_parse(line, int(len(line), c_size_t), scale, t, flag, count)
  end function

  ! The record into text (blank-padded; too short a text is SATTIME_ESIZE).
  integer(c_int) function sattime_rinex_epoch_format(version, t, scale, flag, count, text) &
      result(status)
    integer(c_int), intent(in) :: version, scale, flag, count
    type(sattime_instant), intent(in) :: t
    character(len=*), intent(out) :: text
    character(kind=c_char) :: buf(SATTIME_RINEX3_EPOCH_LEN + 1)
    integer :: i
    text = ''
    status = c_sattime_rinex_epoch_format(version, t, scale, flag, count, buf, &
                                          int(min(len(text), SATTIME_RINEX3_EPOCH_LEN) + 1, &
                                              c_size_t))
    if (status /= 0) return
    do i = 1, min(len(text), SATTIME_RINEX3_EPOCH_LEN)
      if (buf(i) == c_null_char) exit
      text(i:i) = buf(i)
    end do
  end function

end module sattime_gnss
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
  use sattime_instants, only: sattime_instant, SATTIME_OK, SATTIME_EBADTEXT, SATTIME_EBADZONE, &
                              SATTIME_ERANGE, SATTIME_ESIZE, SATTIME_ENOROOT, SATTIME_ENOFILE, &
                              SATTIME_EFULL, SATTIME_EREAD, SATTIME_EHASH, SATTIME_EFIELD, &
                              SATTIME_EARG
  implicit none
  private

  public :: sattime_instant
  public :: SATTIME_OK, SATTIME_EBADTEXT, SATTIME_EBADZONE, SATTIME_ERANGE, SATTIME_ESIZE, &
            SATTIME_ENOROOT, SATTIME_ENOFILE, SATTIME_EFULL, SATTIME_EREAD, SATTIME_EHASH, &
            SATTIME_EFIELD, SATTIME_EARG
  ! P-field time code IDs, as CCSDS 301.0-B-4 numbers them.
  integer(c_int), parameter, public :: SATTIME_PFIELD_CUC = 1, SATTIME_PFIELD_CUC_AGENCY = 2, &
                                       SATTIME_PFIELD_CDS = 4, SATTIME_PFIELD_CCS = 5

  type, bind(C), public :: sattime_cuc_format
    integer(c_int) :: coarse    ! 1..7 octets
    integer(c_int) :: fine      ! 0..10 octets
    type(sattime_instant) :: epoch  ! (0, 0) is the CCSDS epoch
  end type
  type, bind(C), public :: sattime_cds_format
    integer(c_int) :: day_octets       ! 2 or 3
    integer(c_int) :: submilli_octets  ! 0, 2 (microseconds) or 4 (picoseconds)
    integer(c_int32_t) :: epoch_days   ! epoch's UTC date as days after 1958-01-01
  end type
  type, bind(C), public :: sattime_ccs_format
    integer(c_int) :: doy            ! 0: month and day of month, 1: day of year
    integer(c_int) :: subsec_octets  ! 0..6
  end type

  public :: sattime_cuc_decode, sattime_cuc_encode, sattime_cds_decode, sattime_cds_encode, &
            sattime_cuc_to_unix, sattime_cuc_to_tai58, sattime_cds_to_unix, &
            sattime_cds_to_tai58, sattime_pfield_read, sattime_pfield_write, &
            sattime_cuc_decode_n, sattime_cuc_encode_n, sattime_cds_decode_n, &
            sattime_cds_encode_n, sattime_cuc_to_unix_n, sattime_cuc_to_tai58_n, &
            sattime_cds_to_unix_n, sattime_cds_to_tai58_n, sattime_ccs_decode, &
            sattime_ccs_encode, sattime_ccs_decode_n, sattime_ccs_encode_n, &
            sattime_pfield_read_ccs, sattime_pfield_write_ccs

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
    ! CCS, the calendar segmented code: UTC in BCD, 7 + subsec_octets octets.
    integer(c_int) function sattime_ccs_decode(t, n, f, out) bind(C, name="sattime_ccs_decode")
      import :: c_int, c_int8_t, c_size_t, sattime_ccs_format, sattime_instant
      integer(c_int8_t), intent(in) :: t(*)
      integer(c_size_t), value :: n
      type(sattime_ccs_format), intent(in) :: f
      type(sattime_instant), intent(out) :: out
    end function
    integer(c_int) function sattime_ccs_encode(t, f, out, size) bind(C, name="sattime_ccs_encode")
      import :: c_int, c_int8_t, c_size_t, sattime_ccs_format, sattime_instant
      type(sattime_instant), value :: t
      type(sattime_ccs_format), intent(in) :: f
      integer(c_int8_t), intent(inout) :: out(*)
      integer(c_size_t), value :: size
    end function
    integer(c_int) function sattime_ccs_decode_n(n, t, stride, f, out) &
        bind(C, name="sattime_ccs_decode_n")
      import :: c_int, c_int8_t, c_size_t, sattime_ccs_format, sattime_instant
      integer(c_size_t), value :: n, stride
      integer(c_int8_t), intent(in) :: t(*)
      type(sattime_ccs_format), intent(in) :: f
      type(sattime_instant), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_ccs_encode_n(n, t, f, out, stride) &
        bind(C, name="sattime_ccs_encode_n")
      import :: c_int, c_int8_t, c_size_t, sattime_ccs_format, sattime_instant
      integer(c_size_t), value :: n, stride
      type(sattime_instant), intent(in) :: t(*)
      type(sattime_ccs_format), intent(in) :: f
      integer(c_int8_t), intent(inout) :: out(*)
    end function
    integer(c_int) function sattime_pfield_read_ccs(p, n, f, used) &
        bind(C, name="sattime_pfield_read_ccs")
      import :: c_int, c_int8_t, c_size_t, sattime_ccs_format
      integer(c_int8_t), intent(in) :: p(*)
      integer(c_size_t), value :: n
      type(sattime_ccs_format), intent(inout) :: f
      integer(c_size_t), intent(out) :: used
    end function
    integer(c_int) function sattime_pfield_write_ccs(f, out, size, written) &
        bind(C, name="sattime_pfield_write_ccs")
      import :: c_int, c_int8_t, c_size_t, sattime_ccs_format
      type(sattime_ccs_format), intent(in) :: f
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
