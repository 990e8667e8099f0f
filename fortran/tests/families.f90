! One call or more from each family of the C API through the sattime module:
! kinds, by-value and by-address arguments, and text converted both ways.
! Values are the library's documented examples; the local-time checks hold
! in any host zone whose January 1970 offset is its standard one.
program families
  use, intrinsic :: iso_c_binding, only: c_double, c_int, c_int8_t, c_int16_t, c_int32_t, &
                                         c_int64_t, c_size_t
  use sattime
  use checks, only: check, finish_checks
  implicit none
  ! Each call that writes through an argument is made before its results are
  ! read: Fortran may evaluate the operands of .and. in either order.

  call clock_and_status()
  call calendar()
  call triples()
  call text()
  call ccsds()
  call leap_seconds_and_tai()
  call non_fatal_forms()
  call bulk_forms()
  call finish_checks()

contains


  subroutine clock_and_status()
    integer(c_int64_t) :: offset
    character(len=:), allocatable :: local, utc, suffix
    integer :: hours
    character(len=32) :: expected
    call check(now() > 1.6d9, 'now() reads the host clock')
    call get_environment_variable('SATTIME_EXPECTED_VERSION', expected)
    call check(sattime_version() == trim(expected), 'sattime_version')
    call check(sattime_strerror(SATTIME_EBADZONE) == "zone selector is not 'G' or 'L'", &
               'sattime_strerror(SATTIME_EBADZONE)')
    call check(sattime_strerror(12345_c_int) == 'unknown status', 'sattime_strerror(other)')
    ! The local text of 1970-01-01 00:00:00.5 UTC is the UTC text of that
    ! instant moved by the zone offset, with the offset's whole hours after it.
    offset = gmt_offset()
    local = unix2isodate(0.5_c_double, 'L')
    utc = unix2isodate(0.5_c_double - real(offset, c_double), 'G')
    hours = int(-offset / 3600_c_int64_t)
    allocate (character(len=3) :: suffix)
    write (suffix, '(sp,i3.2)') hours
    call check(len(local) == 26, 'local ISO text is 26 characters')
    call check(local(1:23) == utc(1:23), 'local ISO text follows gmt_offset')
    call check(local(24:26) == suffix, 'local ISO suffix is the whole hours of gmt_offset')
  end subroutine

  subroutine calendar()
    integer(c_int) :: status
    integer(c_int16_t) :: year, month, day, hour, minute
    integer(c_int32_t) :: y32, d32
    real(c_double) :: secs
    integer(c_int16_t), parameter :: y2005 = 2005, d1 = 1
    real(c_double), parameter :: half = 0.5_c_double
    call check(yds2unix(2000_c_int16_t, 60_c_int16_t, 0.0_c_double) == 951782400.0_c_double, &
               'yds2unix(2000, 60, 0)')
    call check(yds2unix_(y2005, d1, half) == 1104537600.5_c_double, 'yds2unix_ by address')
    call check(ymds2unix(2000_c_int16_t, 2_c_int16_t, 29_c_int16_t, 43200.5_c_double) == &
               951825600.5_c_double, 'ymds2unix')
    call unix2yds(-1.0_c_double, year, day, secs)
    call check(year == 1969 .and. day == 365 .and. secs == 86399.0_c_double, 'unix2yds(-1)')
    call unix2ymds(951825600.5_c_double, year, month, day, secs)
    call check(year == 2000 .and. month == 2 .and. day == 29 .and. secs == 43200.5_c_double, &
               'unix2ymds')
    call unix2ymdhms(951825600.5_c_double, year, month, day, hour, minute, secs)
    call check(hour == 12 .and. minute == 0 .and. secs == 0.5_c_double, 'unix2ymdhms')
    call unix2yds(real(TIME_UNDEFINED, c_double), year, day, secs)
    call check(year == TIME_UNDEFINED .and. secs == real(TIME_UNDEFINED, c_double), &
               'unix2yds fill value')
    call yd2md(2001_c_int16_t, 60_c_int16_t, month, day)
    call check(month == 3 .and. day == 1, 'yd2md(2001, 60)')
    call check(isleap(2000_c_int32_t) == 1 .and. isleap(1900_c_int32_t) == 0, 'isleap')
    call check(jday(2000_c_int16_t, 1_c_int16_t, 1_c_int16_t) == 2451545, 'jday')
    status = jdate(2451604_c_int32_t, y32, d32)
    call check(status == 0 .and. y32 == 2000 .and. d32 == 60, 'jdate')
  end subroutine

  subroutine triples()
    integer(c_int32_t) :: year, day, msec
    character(len=24) :: padded
    call ymdhms2ydmsec(2004, 3, 1, 0, 0, 1, year, day, msec)
    call check(year == 2004 .and. day == 61 .and. msec == 1000, 'ymdhms2ydmsec')
    padded = '2004022912000050'  ! blank-padded, as Fortran keeps text
    call date2ydmsec(padded, year, day, msec)
    call check(year == 2004 .and. day == 60 .and. msec == 43200500, 'date2ydmsec')
    call date2ydmsec('2004', year, day, msec)
    call check(year == TIME_UNDEFINED .and. msec == TIME_UNDEFINED, 'date2ydmsec too short')
    call isodate2ydmsec('2004-02-29T12:00:00.75Z', year, day, msec)
    call check(year == 2004 .and. day == 60 .and. msec == 43200000, 'isodate2ydmsec')
    year = 2004
    day = 366
    msec = 86399999
    call addmsec(year, day, msec, 1_c_int32_t)
    call check(year == 2005 .and. day == 1 .and. msec == 0, 'addmsec across the year')
  end subroutine

  subroutine text()
    character(len=:), allocatable :: s
    character(len=40) :: zulu
    s = unix2isodate(1104537600.5_c_double, 'G')
    call check(s == '2005-01-01T00:00:00.500Z' .and. len(s) == 24, 'unix2isodate G')
    call check(unix2isodate(real(TIME_UNDEFINED, c_double), 'G') == 'Undefined time', &
               'unix2isodate fill value')
    call check(unix2isodate(0.0_c_double, 'G ') == '1970-01-01T00:00:00.000Z', &
               'zone with blank padding')
    call check(isodate2unix('2005-01-01T00:00:00.5Z') == 1104537600.5_c_double, 'isodate2unix')
    call check(ydhmsf(1104537600.5_c_double, 'G') == '2005001000000500', 'ydhmsf')
    call check(ydhmsf(59.9999996_c_double, 'G') == '1970001000100000', 'ydhmsf rounds')
    call check(unix2ydhmsf(59.9999996_c_double, 'G') == '1970001000059999', 'unix2ydhmsf floors')
    s = get_time()
    call check(len(s) == 16 .and. s(14:16) == '000' .and. verify(s, '0123456789') == 0, &
               'get_time')
    zulu = '2005001000000500'  ! trailing blanks must not change the length read
    call check(zulu2unix(zulu) == 1104537600.5_c_double, 'zulu2unix of a padded string')
    call check(zulu2unix('2005001') == 1104537600.0_c_double, 'zulu2unix 7 digits')
  end subroutine

  subroutine ccsds()
    integer(c_int) :: status
    ! 31 F0 02 93 2E 00 01 F4 as signed bytes: 1993-01-01 12:00:00.0005.
    integer(c_int8_t), parameter :: code(8) = [integer(c_int8_t) :: 49, -16, 2, -109, 46, 0, 1, -12]
    integer(c_int8_t) :: packets(20, 2)
    integer(c_int32_t) :: year, day, years(2), days(2)
    real(c_double) :: secs, secs2(2), unix(2)
    status = ccsds_to_yds(code, year, day, secs)
    call check(status == 0, 'ccsds_to_yds returns 0')
    call check(year == 1993 .and. day == 1 .and. abs(secs - 43200.0005_c_double) < 1e-9_c_double, &
               'ccsds_to_yds')
    ! Codes at byte 5 of 20-byte packets.
    packets = 0
    packets(5:12, 1) = code
    packets(5:12, 2) = code
    packets(6, 2) = -15  ! one day later
    call ccsds_to_yds_n(2_c_size_t, packets(5:, 1), 20_c_size_t, years, days, secs2)
    call check(all(years == 1993) .and. days(1) == 1 .and. days(2) == 2, 'ccsds_to_yds_n stride')
    call ccsds_to_unix_n(2_c_size_t, packets(5:, 1), 20_c_size_t, unix)
    call check(unix(1) == yds2unix(1993_c_int16_t, 1_c_int16_t, secs) .and. &
               unix(2) - unix(1) == 86400.0_c_double, 'ccsds_to_unix_n')
  end subroutine

  subroutine leap_seconds_and_tai()
    integer(c_int) :: status
    character(len=:), allocatable :: path
    integer(c_int32_t) :: count
    real(c_double) :: last
    call init_leapsecond_arrays()
    call check(init_leapsecond_arrays_r() == SATTIME_OK, 'init_leapsecond_arrays_r')
    status = sattime_leapsecond_info(path, count, last)
    call check(status == SATTIME_OK, 'leapsecond info')
    call check(len(path) > 18, 'leapsecond info path')
    if (len(path) > 18) then
      call check(path(len(path) - 17:) == 'common/tai-utc.dat', 'leapsecond info path')
    end if
    call check(count >= 1 .and. last >= 741484800.0_c_double, 'leapsecond info count')
    call check(leapseconds_since_1993_unix(741484800.0_c_double) == 1, &
               'leapseconds_since_1993_unix')
    call check(leapseconds_since_1993(15638401.0_c_double) == 1, 'leapseconds_since_1993')
    call check(unix_to_tai93(741484800.0_c_double) == 15638401.0_c_double, 'unix_to_tai93')
    call check(tai93_to_unix(15638401.0_c_double) == 741484800.0_c_double, 'tai93_to_unix')
    call check(unix_to_tai58(725846400.0_c_double) == 1104537627.0_c_double, 'unix_to_tai58')
    call check(tai58_to_unix(1104537627.0_c_double) == 725846400.0_c_double, 'tai58_to_unix')
    call check(yds2tai93(1993_c_int16_t, 181_c_int16_t, 86400.0_c_double) == 15638400.0_c_double, &
               'yds2tai93 names the inserted second')
  end subroutine

  subroutine non_fatal_forms()
    integer(c_int) :: status
    character(len=:), allocatable :: s
    real(c_double) :: t
    t = 7.0_c_double
    status = zulu2unix_r('2005', t)
    call check(status == SATTIME_EBADTEXT .and. t == 7.0_c_double, &
               'zulu2unix_r bad length leaves t')
    status = zulu2unix_r('2005001000000500', t)
    call check(status == SATTIME_OK .and. t == 1104537600.5_c_double, 'zulu2unix_r')
    call check(isodate2unix_r('2005-01-01', t) == SATTIME_EBADTEXT, 'isodate2unix_r partial')
    status = unix2isodate_r(0.0_c_double, 'X', s)
    call check(status == SATTIME_EBADZONE .and. s == '', 'unix2isodate_r bad zone')
    call check(unix2isodate_r(0.0_c_double, 'GL', s) == SATTIME_EBADZONE, &
               'unix2isodate_r two-letter zone')
    status = ydhmsf_r(1104537600.5_c_double, 'G', s)
    call check(status == SATTIME_OK .and. s == '2005001000000500', 'ydhmsf_r')
    call check(unix2ydhmsf_r(1.0d300, 'G', s) == SATTIME_ERANGE, 'unix2ydhmsf_r out of range')
  end subroutine

  subroutine bulk_forms()
    integer(c_int) :: status
    real(c_double) :: t(3), tai(3), back(3), secs(3), out(3)
    integer(c_int16_t) :: years(3), days(3)
    character(len=29) :: iso(3)
    character(len=16) :: digits(3)
    character(len=10) :: short(3)
    t = [0.0_c_double, -0.25_c_double, real(TIME_UNDEFINED, c_double)]
    status = unix2isodate_n(t, 'G', iso)
    call check(status == SATTIME_OK, 'unix2isodate_n status')
    call check(iso(1) == '1970-01-01T00:00:00.000Z' .and. iso(2) == '1969-12-31T23:59:59.750Z' &
               .and. iso(3) == 'Undefined time', 'unix2isodate_n texts')
    status = ydhmsf_n(t, 'G', digits)
    call check(status == SATTIME_OK .and. digits(1) == '1970001000000000', 'ydhmsf_n')
    status = unix2ydhmsf_n(t, 'G', digits)
    call check(status == SATTIME_OK .and. digits(2) == '1969365235959750', 'unix2ydhmsf_n')
    call check(unix2isodate_n(t, 'G', short) == SATTIME_ESIZE, 'unix2isodate_n short records')
    call check(unix2isodate_n(t, 'Q', iso) == SATTIME_EBADZONE, 'unix2isodate_n bad zone')
    call unix2yds_n(3_c_size_t, t, years, days, secs)
    call check(years(2) == 1970 .and. days(2) == 1 .and. secs(2) == -0.25_c_double .and. &
               years(3) == TIME_UNDEFINED, 'unix2yds_n')
    call yds2unix_n(2_c_size_t, years, days, secs, out)
    call check(out(1) == 0.0_c_double .and. out(2) == -0.25_c_double, 'yds2unix_n')
    t = [741484800.0_c_double, 725846400.0_c_double, 0.5_c_double]
    status = unix_to_tai93_n(3_c_size_t, t, tai)
    call check(status == SATTIME_OK .and. tai(1) == 15638401.0_c_double, 'unix_to_tai93_n')
    status = tai93_to_unix_n(3_c_size_t, tai, back)
    call check(status == SATTIME_OK .and. all(back == t), 'tai93_to_unix_n')
    status = unix_to_tai58_n(3_c_size_t, t, tai)
    call check(status == SATTIME_OK .and. tai(2) == 1104537627.0_c_double, 'unix_to_tai58_n')
    status = tai58_to_unix_n(3_c_size_t, tai, back)
    call check(status == SATTIME_OK .and. all(back == t), 'tai58_to_unix_n')
  end subroutine

end program families
