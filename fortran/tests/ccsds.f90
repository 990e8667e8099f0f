! The CCSDS time code functions through the sattime_ccsds module: CUC 4+2 and
! CDS with microseconds both ways, in bulk at a stride, CCS, and the P-fields
! 1E, 41 and 52, with codes built here from their definitions.
program ccsds_codes
  use, intrinsic :: iso_c_binding, only: c_double, c_int, c_int8_t, c_int64_t, c_size_t
  use sattime, only: SATTIME_OK
  use sattime_ccsds
  use checks, only: check, finish_checks
  implicit none
  integer(c_int8_t) :: code(6), back(6), block(20), pf(2), cds8(8), ccs(9), ccs_back(9)
  type(sattime_ccs_format) :: ccsf
  type(sattime_cuc_format) :: cuc
  type(sattime_cds_format) :: cds
  type(sattime_instant) :: t, ts(2)
  integer(c_int) :: status, id
  integer(c_size_t) :: used
  real(c_double) :: tai58, unix(2)

  cuc = sattime_cuc_format(4, 2, sattime_instant(0_c_int64_t, 0_c_int64_t))
  ! 10.5 s after the CCSDS epoch: count 10, fraction 80 00.
  code = int([0, 0, 0, 10, -128, 0], c_int8_t)
  status = sattime_cuc_decode(code, 6_c_size_t, cuc, t)
  call check(status == SATTIME_OK .and. t%sec == 10 .and. t%asec == 500000000000000000_c_int64_t, &
             'cuc_decode 4+2')
  back = 0
  status = sattime_cuc_encode(t, cuc, back, 6_c_size_t)
  call check(status == SATTIME_OK .and. all(back == code), 'cuc_encode gives the code back')
  status = sattime_cuc_to_tai58(code, 6_c_size_t, cuc, tai58)
  call check(status == SATTIME_OK .and. tai58 == 10.5_c_double, 'cuc_to_tai58')
  status = sattime_cuc_decode(code, 5_c_size_t, cuc, t)
  call check(status /= SATTIME_OK, 'cuc_decode of 5 octets fails')

  ! Two records 10 octets apart.
  block = 0
  block(1:6) = code
  block(11:16) = int([0, 0, 1, 0, 64, 0], c_int8_t)
  status = sattime_cuc_decode_n(2_c_size_t, block, 10_c_size_t, cuc, ts)
  call check(status == SATTIME_OK .and. ts(2)%sec == 256 .and. &
             ts(2)%asec == 250000000000000000_c_int64_t, 'cuc_decode_n at a stride')
  block = 7
  status = sattime_cuc_encode_n(2_c_size_t, ts, cuc, block, 10_c_size_t)
  call check(status == SATTIME_OK .and. all(block(1:6) == code) .and. all(block(7:10) == 7), &
             'cuc_encode_n leaves the gaps alone')

  ! CDS, 16-bit days and microseconds: 1993-01-01T12:00:00.0005 UTC.
  cds = sattime_cds_format(2, 2, 0)
  cds8 = int([49, -16, 2, -109, 46, 0, 1, -12], c_int8_t)
  status = sattime_cds_decode(cds8, 8_c_size_t, cds, t)
  call check(status == SATTIME_OK .and. t%sec == 1104537627_c_int64_t + 43200 .and. &
             t%asec == 500000000000000_c_int64_t, 'cds_decode')
  status = sattime_cds_to_unix(cds8, 8_c_size_t, cds, unix(1))
  call check(status == SATTIME_OK .and. unix(1) == 725889600.0005_c_double, 'cds_to_unix')

  ! P-fields.
  pf = int([30, 0], c_int8_t)
  status = sattime_pfield_read(pf, 2_c_size_t, id, cuc, cds, used)
  call check(status == SATTIME_OK .and. id == SATTIME_PFIELD_CUC .and. cuc%coarse == 4 .and. &
             cuc%fine == 2 .and. used == 1, 'pfield_read 1E')
  pf = int([65, 0], c_int8_t)
  status = sattime_pfield_read(pf, 2_c_size_t, id, cuc, cds, used)
  call check(status == SATTIME_OK .and. id == SATTIME_PFIELD_CDS .and. cds%day_octets == 2 .and. &
             cds%submilli_octets == 2, 'pfield_read 41')
  pf = 0
  status = sattime_pfield_write(SATTIME_PFIELD_CUC, sattime_cuc_format(5, 3, &
           sattime_instant(0_c_int64_t, 0_c_int64_t)), cds, pf, 2_c_size_t, used)
  call check(status == SATTIME_OK .and. used == 2 .and. pf(1) == int(-97, c_int8_t) .and. &
             pf(2) == 32, 'pfield_write CUC 5+3 is 9F 20')
  status = sattime_pfield_write(3, cuc, cds, pf, 2_c_size_t, used)
  call check(status == SATTIME_EARG, 'pfield_write of code 3')

  ! CCS: 2016-12-31T23:59:60.5Z, month and day, two sub-second octets (P-field 52).
  pf = int([82, 0], c_int8_t)
  status = sattime_pfield_read(pf, 1_c_size_t, id, cuc, cds, used)
  call check(status == SATTIME_OK .and. id == SATTIME_PFIELD_CCS .and. used == 1, &
             'pfield_read 52 is CCS')
  status = sattime_pfield_read_ccs(pf, 1_c_size_t, ccsf, used)
  call check(status == SATTIME_OK .and. ccsf%doy == 0 .and. ccsf%subsec_octets == 2, &
             'pfield_read_ccs 52')
  ccs = int([32, 22, 18, 49, 35, 89, 96, 80, 0], c_int8_t)
  status = sattime_ccs_decode(ccs, 9_c_size_t, ccsf, t)
  call check(status == SATTIME_OK .and. t%sec == 1861920036_c_int64_t .and. &
             t%asec == 500000000000000000_c_int64_t, 'ccs_decode of the leap second')
  ccs_back = 0
  status = sattime_ccs_encode(t, ccsf, ccs_back, 9_c_size_t)
  call check(status == SATTIME_OK .and. all(ccs_back == ccs), 'ccs_encode gives the code back')
  status = sattime_ccs_decode_n(1_c_size_t, ccs, 9_c_size_t, ccsf, ts)
  call check(status == SATTIME_OK .and. ts(1)%sec == t%sec, 'ccs_decode_n')
  ccs_back = 0
  status = sattime_ccs_encode_n(1_c_size_t, ts, ccsf, ccs_back, 9_c_size_t)
  call check(status == SATTIME_OK .and. all(ccs_back == ccs), 'ccs_encode_n')
  status = sattime_pfield_write_ccs(sattime_ccs_format(1, 2), pf, 2_c_size_t, used)
  call check(status == SATTIME_OK .and. used == 1 .and. pf(1) == 90, 'pfield_write_ccs is 5A')

  call finish_checks()
  print '(a)', 'all CCSDS checks passed'

end program
