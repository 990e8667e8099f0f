// sattime: converts times between every form the library knows, one at a
// time from the command line or in bulk, one per line, from standard input or
// files.
#include "sattime.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "forms.hpp"
#include "leapdata.hpp"
#include "moment.hpp"
#include "options.hpp"
#include "output.hpp"

namespace sattime::tool {
namespace {

constexpr const char* kUsage =
    "usage: sattime [--from FORM] [--to FORM] [OPTION]... TIME...\n"
    "       sattime --from FORM --to FORM [OPTION]... [-f FILE]...\n"
    "       sattime --leap-info [--leap-file FILE]\n"
    "       sattime --make-leap-file [LIST] [--install | --output PATH]\n"
    "       sattime --help | --help-forms | --version\n";

constexpr int kExitOk = 0;
constexpr int kExitBadTime = 1;
constexpr int kExitUsage = 2;

// Lines (their bytes before '\n', blanks and a CR included) longer than this
// are bad times, whatever they hold: so a line's fate does not depend on
// how many reads bring it.
constexpr size_t kMaxLine = 1024;
constexpr size_t kReadBlock = size_t{1} << 20;
// The ISO text unix2isodate writes, YYYY-MM-DDThh:mm:ss.sssZ: lines of exactly
// this many bytes are read in runs by sattime_parse_n, up to kRun at a time.
constexpr size_t kFixedIso = 24;
constexpr size_t kRun = 512;
// Width of the label column of the full listing.
constexpr int kLabelWidth = 11;
// Indent of the form descriptions in --help.
constexpr int kHelpIndent = 21;

void print_form_help(const FormInfo& f) {
  const char* dir = f.input && f.output ? "in/out" : f.input ? "in" : "out";
  std::printf("  %-10s %-7s %s\n", f.name, dir, f.example);
  std::string what = f.what;
  for (size_t at = 0; (at = what.find('\n', at)) != std::string::npos; at += 1 + kHelpIndent)
    what.insert(at + 1, kHelpIndent, ' ');
  std::printf("%*s%s\n", kHelpIndent, "", what.c_str());
}

// The files the library looks for, in its order.
void print_leap_search() {
  std::printf(
      "Leap-second data: the --leap-file FILE, else $SATTIME_LEAP_FILE when set,\n"
      "else the first of:\n");
  for (size_t i = 0; const char* path = sattime_leap_search_path(i); ++i)
    std::printf("  $QXVARROOT/%s\n", path);
  std::printf(
      "when QXVARROOT is set; with neither set, the one of these that expires last:\n"
      "  the data tree installed with sattime (or the source tree's, from a build)\n");
  for (size_t i = 0; const char* path = sattime_leap_default_path(i); ++i)
    std::printf("  %s\n", path);
  std::printf(
      "A conversion that depends on a table that has expired, or whose reading\n"
      "stopped before the end of its file, warns once on standard error, saying\n"
      "what to do, and still converts.\n");
}

// The ten most used runs, first in --help.
constexpr const char* kExamples =
    "Examples:\n"
    "  sattime 2005-01-01T12:00:00.5Z              every form, one labelled line each\n"
    "  sattime --to tai93 2005001120000500         one form, the bare value\n"
    "  sattime --to iso @1104580800.5              Unix seconds, as GNU date writes them\n"
    "  sattime --to iso --unix 1104580800.5 --jd 2453372.0\n"
    "  sattime --json now                          one JSON object per time\n"
    "  sattime --local --to iso 2005-01-01T12:00Z  local time (TZ)\n"
    "  sattime --from unix --to iso < times.txt    bulk: one time per line, streaming\n"
    "  sattime --to gps 2005-001T12:00             GPS week and second of week\n"
    "  sattime --from cuc --ccsds-format cuc:4.3 --to iso < codes.hex\n"
    "  sattime --leap-info                         the leap-second table in use, and why\n";

void print_help() {
  std::printf(
      "%s\n"
      "Converts times between the forms of the sattime library: every form, one\n"
      "labelled line each, or with --to just one (the bare value, for scripts).\n"
      "\n"
      "%s"
      "\n"
      "TIME is read as ISO 8601 (2005-01-01T12:00:00.5Z, 2005-001T12:00), a zulu digit\n"
      "string (2005001120000500), @ and Unix seconds, or now, unless --from FORM or\n"
      "--FORM TIME (--unix, --tai93, --gps, --cuc, every input form) names its form.\n"
      "A TIME of - reads standard input, one time per line, as -f FILE reads FILE;\n"
      "with --from and --to and no TIME, standard input is converted in bulk.\n"
      "\n"
      "Options (a value also after =, as in --to=iso):\n"
      "  --from FORM         read TIMEs (or lines) as FORM\n"
      "  --to FORM           print only FORM\n"
      "  -f, --file FILE     read TIMEs from FILE, one per line (- for standard input)\n"
      "  --json              one JSON object per time, keyed by the form names\n"
      "  --local             iso, ydhmsf and ymdhms in the host's local time (TZ)\n"
      "  --digits N          fraction digits of iso, iso-local, ymdhms, tai and tt,\n"
      "                      0 to 18 (default 3), truncated toward the earlier time\n"
      "  --week-bits N --near TIME\n"
      "                      the gps, gst and bdt weeks read are broadcast in N bits (10\n"
      "                      GPS LNAV, QZSS and NavIC, 12 Galileo, 13 BeiDou and GPS\n"
      "                      CNAV): each becomes the full week nearest the week of TIME\n"
      "                      (a tie goes to the later week)\n"
      "  --rinex-system SYS  time system of rinex lines: GPS (default), GLO (epochs in\n"
      "                      UTC), GAL, BDT, QZS or IRN\n"
      "  --rinex-skip        lines that are not RINEX epoch records (headers,\n"
      "                      observations, event records without a date) give no output\n"
      "                      line and no message\n"
      "  --ccsds-format LAYOUT\n"
      "                      layout of the cuc and cds codes: cuc:C.F (C coarse octets\n"
      "                      1-7, F fine 0-10; default cuc:4.2), cds:D.S (D day octets\n"
      "                      2 or 3, S sub-ms octets 0, 2 or 4; default cds:2.2), with\n"
      "                      :p when the hex carries the P-field (cuc:4.2:p), or\n"
      "                      pfield: input hex starts with a P-field giving its layout;\n"
      "                      give it once for each kind\n"
      "  --ccsds-epoch TIME  epoch of codes whose P-field names an agency epoch: TIME\n"
      "                      in TAI for CUC (2000-01-01T12:00:00), its date for CDS\n"
      "  --epoch NAME|UNITS  the epoch of the count form: a name (unix, ptp, ntp, gps,\n"
      "                      gst, bdt, tai58, tai93, j2000, tt2000, mjd, jd,\n"
      "                      cdf_epoch) or CF\n"
      "                      units ('seconds since 1993-01-01 00:00:00')\n"
      "  --calendar CAL      the CF calendar of --epoch UNITS: standard (default),\n"
      "                      gregorian, proleptic_gregorian (86400 s a day), utc\n"
      "                      (leap seconds counted) or tai\n"
      "  --units-metadata TEXT\n"
      "                      CF 1.12's 'leap_seconds: none|utc|unknown', accepted and\n"
      "                      noted; it never changes how counts are read\n"
      "  --leap-file FILE    take the leap seconds from FILE (tai-utc.dat,\n"
      "                      leap-seconds.list or IERS Leap_Second.dat)\n"
      "  --leap-info         the leap-second file in use: format, steps, TAI-UTC now,\n"
      "                      last step, expiry and why it was chosen; exit 1 when it\n"
      "                      has expired, stopped early or has an irregular step\n"
      "  --quiet             no warnings about the leap-second table (SATTIME_QUIET=1)\n"
      "  --make-leap-file [LIST]\n"
      "                      write a tai-utc.dat file from a leap-seconds.list (default\n"
      "                      %s), whose #h hash must\n"
      "                      match, to standard output, its expiry in the first line\n"
      "    --output PATH     ... into PATH instead, by an atomic rename; refused for a\n"
      "                      PATH that is not a regular file or expires later\n"
      "    --install         ... into the data tree in use (common/tai-utc.dat)\n"
      "  -h, --help          this text; --help-forms: every form, with an example\n"
      "  --complete WHAT     words for shell completion: from, to or options\n"
      "  -V, --version\n"
      "\n"
      "Forms:",
      kUsage, kExamples, kDefaultLeapList);
  int column = 6;
  for (const FormInfo& f : all_forms()) {
    if (!f.listed) continue;
    const int width = static_cast<int>(std::strlen(f.name)) + 1;
    if (column + width > 79) {
      std::printf("\n      ");
      column = 6;
    }
    std::printf(" %s", f.name);
    column += width;
  }
  std::printf(
      "\n"
      "(sattime --help-forms describes each, with an example.)\n"
      "\n"
      "Environment: SATTIME_LEAP_FILE, QXVARROOT (the leap-second data), SATTIME_QUIET,\n"
      "TZ (--local). Exit status: 0 ok, 1 a bad TIME (bulk mode goes on and exits 1 at\n"
      "the end) or output that could not be written, 2 bad usage.\n");
}

// --help-forms: every form with its example, and how leap seconds show.
void print_help_forms() {
  std::printf(
      "Forms (in: read by --from, out: written by --to), shown for "
      "2005-01-01T12:00:00.5Z:\n");
  print_form_help(*find_form("auto"));
  for (const FormInfo& f : all_forms()) print_form_help(f);
  std::printf(
      "\n"
      "Times before 1972 use the UTC calendar without its early rate offsets; tai93,\n"
      "tai58 and leap count the leap seconds inserted after 1992 only. tai, tt, gps,\n"
      "cuc and cds are exact to the attosecond and start at 1972-01-01 UTC, where the\n"
      "leap-second table starts.\n"
      "\n"
      "Leap seconds: an instant inside an inserted leap second shows second 60 in iso,\n"
      "iso-local, ymdhms and ydhmsf (2005-12-31T23:59:60.500Z, 2005365235960500) and\n"
      "seconds of day 86400 and more in yds, ydmsec, ccsds and cds (2005 365 86400.5);\n"
      "unix and jd cannot name it and show the second before it (23:59:59.500), as\n"
      "the library maps it. Second 60 is read only where a leap second was inserted\n"
      "(from 1972 on; an ISO offset is applied first: 2016-12-31T18:59:60-05:00);\n"
      "seconds of day 86400 up to 86401 in yds, ydmsec and ccsds are that leap\n"
      "second where one was inserted, and roll into the next day elsewhere. Typed\n"
      "dates are checked: 2005-02-29, hour 24, minute 60 or day of year 366 of 2005\n"
      "are bad TIMEs.\n"
      "\n");
  print_leap_search();
}

int usage_error(const std::string& why) {
  std::fprintf(stderr, "sattime: %s\n%sTry 'sattime --help'.\n", why.c_str(), kUsage);
  return kExitUsage;
}

// Whether fd has input waiting, so that a read would not block.
bool input_waiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// The message of a TIME that could not be read.
std::string why_bad(ReadStatus st, std::string_view text, Form form, std::string why) {
  switch (st) {
    case ReadStatus::kOutOfRange:
      return "out of range: " + (why.empty() ? std::string("outside the years 1 to 9999") : why);
    case ReadStatus::kBadField:
    case ReadStatus::kNoEpoch:
      return why;
    case ReadStatus::kBadText:
    case ReadStatus::kOk:
      break;
  }
  if (text.empty()) return "empty";
  if (form == Form::kAuto) {
    return "not ISO 8601, a zulu string of 7, 9, 11, 13, 15, 16 or 19 digits, @ and Unix "
           "seconds, or now; name other forms with --from FORM or a flag such as --unix";
  }
  return std::string("not in form ") + info(form).name + ", e.g. " + info(form).example;
}

class Converter {
 public:
  explicit Converter(const Options& opt)
      : opt_(opt), runs_((opt.from == Form::kIso || opt.from == Form::kAuto) && exact_instants()) {
    if (runs_) {
      records_.resize(kRun * kFixedIso);
      instants_.resize(kRun);
      statuses_.resize(kRun);
      unix_.resize(kRun);
    }
  }

  // Converts one TIME; where is the file name of a line, nullptr for an
  // argument. False, after its message, when the TIME is bad or cannot be
  // written.
  bool convert(std::string_view text, Form form, const char* where, long line) {
    Moment m;
    std::string why;
    const ReadStatus st = read_time(form, text, opt_.read, &m, &why);
    return converted(st, text, form, m, why, where, line);
  }

  // The output of a TIME that read_time read with status st, or its message
  // (the reason why, moved from).
  bool converted(ReadStatus st, std::string_view text, Form form, const Moment& m, std::string& why,
                 const char* where, long line) {
    if (form == Form::kRinex && opt_.rinex_skip &&
        (st == ReadStatus::kBadText || st == ReadStatus::kNoEpoch)) {
      skipped_ = true;
      return false;
    }
    if (st != ReadStatus::kOk) {
      bad(text, why_bad(st, text, form, std::move(why)), where, line);
      return false;
    }
    return put_result(text, form, m, where, line);
  }

  // Converts every line of a file descriptor, until its end or the first
  // failed write.
  void stream(int fd, const char* name) {
    std::vector<char> buf(kReadBlock);
    size_t start = 0;
    size_t end = 0;
    long line = 0;
    bool skipping = false;  // inside a line too long to hold
    bool eof = false;
    while (!out_.failed()) {
      const char* data = buf.data();
      if (runs_ && !skipping) {
        const size_t used = fixed_iso_run(data + start, end - start, name, &line);
        start += used;
        if (used > 0) continue;
      }
      const void* nl = std::memchr(data + start, '\n', end - start);
      if (nl || (eof && start < end)) {
        const size_t stop = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : end;
        if (!skipping) handle_line(std::string_view(data + start, stop - start), name, ++line);
        skipping = false;
        start = nl ? stop + 1 : end;
        continue;
      }
      if (eof) break;
      if (end - start > kMaxLine) {
        // A line already too long: report it now and skip to its end.
        if (!skipping) {
          const std::string_view head(data + start, kMaxLine);
          bad(head, "longer than 1024 bytes", name, ++line);
          no_result(head);
        }
        skipping = true;
        start = end;
      }
      if (start > 0) {
        std::memmove(buf.data(), data + start, end - start);
        end -= start;
        start = 0;
      }
      // Every whole line read has its result: show them before waiting for more.
      if (!input_waiting(fd)) out_.flush();
      const ssize_t n = read(fd, buf.data() + end, buf.size() - end);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        out_.flush();
        std::fprintf(stderr, "sattime: cannot read %s: %s\n", shown(name).c_str(),
                     std::strerror(err));
        failed_ = true;
        break;
      }
      if (n == 0) {
        eof = true;
      } else {
        end += static_cast<size_t>(n);
      }
    }
  }

  void file(const std::string& path) {
    if (path == "-") {
      stream(0, "<stdin>");
      return;
    }
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
      const int err = errno;
      out_.flush();
      std::fprintf(stderr, "sattime: cannot open %s: %s\n", shown(path).c_str(),
                   std::strerror(err));
      failed_ = true;
      return;
    }
    stream(fd, path.c_str());
    close(fd);
  }

  bool output_failed() const { return out_.failed(); }

  int finish() {
    const bool written = out_.flush();
    return failed_ || !written ? kExitBadTime : kExitOk;
  }

 private:
  // The output of a TIME read as m: its form, or the full listing.
  bool put_result(std::string_view text, Form form, const Moment& m, const char* where, long line) {
    if (opt_.to_given) return convert_to(text, m, where, line);
    listing(text, form, m);
    return true;
  }

  // The text of a line that is converted: a CR and blanks at its end dropped,
  // and blanks at its start, except in RINEX lines, whose columns are fixed.
  std::string_view trimmed(std::string_view s) const {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
      s.remove_suffix(1);
    if (opt_.from != Form::kRinex) {
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    }
    return s;
  }

  // The lines at p (n bytes) that are kFixedIso bytes long, up to kRun of
  // them, read by sattime_parse_n; returns the bytes consumed, whole lines
  // with their '\n'. A record it reads, or finds before 1972, is well formed:
  // the library's strict reading takes no blank, CR, tab, '\n' or lower-case
  // letter that the per-line reader would change (and lines holding a NUL
  // byte are left out), so its instant is the one read_time gives and the
  // proleptic calendar reads the text as read_time does from there. The run
  // stops before any other record, which the per-line reader takes.
  size_t fixed_iso_run(const char* p, size_t n, const char* name, long* line) {
    constexpr size_t kStride = kFixedIso + 1;
    size_t count = 0;
    while (count < kRun && n - count * kStride >= kStride &&
           p[count * kStride + kFixedIso] == '\n') {
      std::memcpy(records_.data() + count * kFixedIso, p + count * kStride, kFixedIso);
      ++count;
    }
    if (count == 0) return 0;
    if (const void* nul = std::memchr(p, '\0', count * kStride))
      count = static_cast<size_t>(static_cast<const char*>(nul) - p) / kStride;
    // Statuses of single elements; any other (no table) leaves the outputs
    // unwritten.
    const auto of_elements = [](int st) {
      return st == SATTIME_OK || st == SATTIME_EBADTEXT || st == SATTIME_EFIELD ||
             st == SATTIME_ERANGE;
    };
    if (count == 0 ||
        !of_elements(sattime_parse_n(count, records_.data(), kFixedIso, SATTIME_UTC,
                                     instants_.data(), statuses_.data())) ||
        !of_elements(sattime_to_unix_n(count, instants_.data(), unix_.data(), nullptr))) {
      return 0;
    }
    for (size_t i = 0; i < count; ++i) {
      const int st = statuses_[i];
      if (st != SATTIME_OK && st != SATTIME_ERANGE) return i * kStride;
      const std::string_view raw(p + i * kStride, kFixedIso);
      const std::string_view s = trimmed(raw);
      ++*line;
      Moment m;
      if (opt_.from == Form::kAuto && recognised(s) != Form::kIso) {
        handle_line(raw, name, *line);
      } else if (st == SATTIME_ERANGE) {
        std::string why;
        const ReadStatus rs = read_iso_before_utc(s, &m, &why);
        if (!converted(rs, s, opt_.from, m, why, name, *line)) no_result(s);
      } else if (set_exact(instants_[i], unix_[i], &m) && m.unix >= kMinUnix && m.unix < kMaxUnix) {
        if (!put_result(s, opt_.from, m, name, *line)) no_result(s);
      } else {
        handle_line(raw, name, *line);
      }
      if (out_.failed()) return (i + 1) * kStride;
    }
    return count * kStride;
  }

  // One line in gives one line out when --to or --json is given, so results
  // stay aligned with their input: an empty line or a JSON object with null
  // for a blank or a bad one.
  void handle_line(std::string_view raw, const char* name, long line) {
    // Too long is told from the line as read, as the reading loop tells it
    // of a line it has not seen the end of, and shown as that loop shows it.
    std::string_view s = trimmed(raw);
    bool ok = false;
    skipped_ = false;
    if (raw.size() > kMaxLine) {
      s = raw.substr(0, kMaxLine);
      bad(s, "longer than 1024 bytes", name, line);
    } else if (s.empty()) {
      // blank: no result and no error
    } else if (std::memchr(s.data(), '\0', s.size())) {
      bad(s, "holds a NUL byte", name, line);
    } else {
      ok = convert(s, opt_.from, name, line);
    }
    if (!ok && !skipped_) no_result(s);
  }

  void put_json_input(std::string_view text) {
    json_.assign("{\"input\":");
    append_json_string(json_, text);
    out_.put(json_);
  }

  // The line of a line that gives no result.
  void no_result(std::string_view text) {
    if (opt_.write.json) {
      put_json_input(text);
      for (const FormInfo& f : all_forms()) {
        if (opt_.to_given ? f.form != opt_.to : !listed(f)) continue;
        out_.put(",\"");
        out_.put(f.name);
        out_.put("\":null");
      }
      out_.put("}\n");
    } else if (opt_.to_given) {
      out_.put('\n');
    }
  }

  void bad(std::string_view text, const std::string& why, const char* where, long line) {
    out_.flush();
    if (where) {
      std::fprintf(stderr, "sattime: %s:%ld: bad time \"%s\": %s\n", shown(where).c_str(), line,
                   shown(text).c_str(), why.c_str());
    } else {
      std::fprintf(stderr, "sattime: bad time \"%s\": %s\n", shown(text).c_str(), why.c_str());
    }
    failed_ = true;
  }

  bool convert_to(std::string_view text, const Moment& m, const char* where, long line) {
    if (opt_.write.json) {
      char field[kFieldMax];
      const int n = write_time(opt_.to, m, opt_.write, field);
      if (n < 0) return cannot_write(text, m, where, line);
      put_json_input(text);
      out_.put(",\"");
      out_.put(info(opt_.to).name);
      out_.put("\":");
      out_.put(std::string_view(field, static_cast<size_t>(n)));
      out_.put("}\n");
      return true;
    }
    char* dst = out_.reserve(kFieldMax + 1);
    const int n = write_time(opt_.to, m, opt_.write, dst);
    if (n < 0) return cannot_write(text, m, where, line);
    dst[n] = '\n';
    out_.commit(static_cast<size_t>(n) + 1);
    return true;
  }

  bool cannot_write(std::string_view text, const Moment& m, const char* where, long line) {
    std::string why = std::string("cannot be written as ") + info(opt_.to).name;
    if (opt_.to == Form::kCcsds) why += " (1958-01-01 to 2137-06-06 only)";
    // An instant from 1972 on fails these text forms only past their year 9999.
    sattime_instant t{};
    if ((opt_.to == Form::kTai || opt_.to == Form::kTt) && instant_of(m, &t)) {
      why += opt_.to == Form::kTai ? " (its TAI reading is past the year 9999)"
                                   : " (its TT reading is past the year 9999)";
    } else if (opt_.to == Form::kTai || opt_.to == Form::kTt || opt_.to == Form::kGps) {
      why += " (from 1972-01-01 UTC)";
    }
    if (opt_.to == Form::kCuc || opt_.to == Form::kCds)
      why += " (from 1972-01-01 UTC, within the layout's range)";
    bad(text, why, where, line);
    return false;
  }

  void listing_json(std::string_view text, const Moment& t) {
    char field[kFieldMax];
    put_json_input(text);
    for (const FormInfo& f : all_forms()) {
      if (!listed(f)) continue;
      const int n = write_time(f.form, t, opt_.write, field);
      out_.put(",\"");
      out_.put(f.name);
      out_.put("\":");
      out_.put(n < 0 ? std::string_view("null") : std::string_view(field, static_cast<size_t>(n)));
    }
    out_.put("}\n");
  }

  // A line of the full listing: count only with an --epoch to count in.
  bool listed(const FormInfo& f) const {
    return f.output && (f.listed || (f.form == Form::kCount && opt_.write.count.given));
  }

  void put_label(const char* name) {
    char label[32];
    std::snprintf(label, sizeof label, "%-*s", kLabelWidth, name);
    out_.put(label);
  }

  void listing(std::string_view text, Form form, const Moment& t) {
    if (opt_.write.json) {
      listing_json(text, t);
      return;
    }
    if (blocks_++ > 0) out_.put('\n');
    put_label("input");
    out_.put(text);
    out_.put(" (");
    const Form shown_form = form == Form::kAuto ? recognised(text) : form;
    out_.put(shown_form == Form::kAuto ? "now" : info(shown_form).name);
    out_.put(")\n");
    char field[kFieldMax];
    for (const FormInfo& f : all_forms()) {
      if (!listed(f)) continue;
      const int n = write_time(f.form, t, opt_.write, field);
      put_label(f.name);
      out_.put(n < 0 ? std::string_view("-") : std::string_view(field, static_cast<size_t>(n)));
      out_.put('\n');
    }
  }

  const Options& opt_;
  // Whether lines of the fixed ISO layout are read in runs (ISO or auto
  // input with the exact instants of the leap table), and the runs' room.
  const bool runs_;
  std::vector<char> records_;
  std::vector<sattime_instant> instants_;
  std::vector<int> statuses_;
  std::vector<double> unix_;
  Output out_;
  std::string json_;
  bool failed_ = false;
  bool skipped_ = false;  // the last TIME was a line --rinex-skip passes over
  long blocks_ = 0;
};

bool needs_leap_table(const Options& opt) {
  bool needs = !opt.to_given || info(opt.to).needs_leap || info(opt.from).needs_leap ||
               opt.read.week_bits > 0;
  for (const Operand& o : opt.operands) needs = needs || info(o.form).needs_leap;
  return needs;
}

int convert_all(const Options& opt) {
  // Exact instants need the table; forms that need nothing more work without
  // one, on the UTC calendar without leap seconds.
  if (needs_leap_table(opt)) {
    if (!load_leap_table()) return kExitBadTime;
    use_exact_instants(true);
  } else {
    use_exact_instants(load_leap_table_if_there());
  }
  Options resolved = opt;
  if (!opt.near.empty() || opt.read.week_bits > 0) {
    Moment m;
    std::string why;
    if (read_time(Form::kAuto, opt.near, opt.read, &m, &why) != ReadStatus::kOk ||
        !instant_of(m, &resolved.read.near)) {
      std::fprintf(stderr, "sattime: --near: bad time \"%s\": %s\n", shown(opt.near).c_str(),
                   why.empty() ? "not ISO 8601 from 1972 on, a zulu string or now" : why.c_str());
      return kExitUsage;
    }
  }
  Converter conv(resolved);
  if (opt.operands.empty()) conv.file("-");
  for (const Operand& o : opt.operands) {
    if (conv.output_failed()) break;
    if (o.file) {
      conv.file(o.text);
    } else {
      conv.convert(o.text, o.form == Form::kAuto ? opt.from : o.form, nullptr, 0);
    }
  }
  return conv.finish();
}

int run(int argc, char** argv) {
  Options opt;
  std::string error;
  if (!parse_options(argc, argv, &opt, &error)) return usage_error(error);
  switch (opt.mode) {
    case Mode::kHelp:
      print_help();
      return kExitOk;
    case Mode::kHelpForms:
      print_help_forms();
      return kExitOk;
    case Mode::kComplete:
      if (print_completion_words(opt.complete)) return kExitOk;
      return usage_error("--complete: '" + opt.complete + "' is not from, to or options");
    case Mode::kVersion:
      std::printf("sattime %s\n", sattime_version());
      return kExitOk;
    case Mode::kMakeLeapFile:
      set_quiet_leap_warnings(opt.quiet);
      return make_leap_file(opt.leap_list.c_str(), opt.leap_output, opt.leap_install);
    case Mode::kLeapInfo:
    case Mode::kConvert:
      break;
  }
  set_quiet_leap_warnings(opt.quiet);
  if (!opt.leap_file.empty() && !select_leap_file(opt.leap_file.c_str())) return kExitBadTime;
  // A CF epoch in the utc calendar reads the leap table: the default choice
  // comes first, as it does for the conversions.
  if (!opt.epoch.empty()) load_leap_table_if_there();
  if (!resolve_epoch(&opt, &error)) return usage_error(error);
  if (!opt.note.empty()) std::fprintf(stderr, "sattime: note: %s\n", opt.note.c_str());
  return opt.mode == Mode::kLeapInfo ? print_leap_info() : convert_all(opt);
}

}  // namespace
}  // namespace sattime::tool

int main(int argc, char** argv) {
  const int status = sattime::tool::run(argc, argv);
  // Output that was lost makes the run fail, whatever else it did.
  return sattime::tool::close_stdout() ? status : 1;
}
