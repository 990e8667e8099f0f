// sattime: converts times between every form the library knows, one at a
// time from the command line or in bulk, one per line, from standard input or
// files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "forms.hpp"
#include "leapdata.hpp"
#include "sattime.h"

namespace sattime::tool {
namespace {

constexpr const char* kUsage =
    "usage: sattime [--from FORM] [--to FORM] [--json] [--local] TIME...\n"
    "       sattime --from FORM --to FORM [--json] [--local] [-f FILE]...\n"
    "       sattime --leap-info | --make-leap-file [LIST] | --help | --version\n";

constexpr int kExitOk = 0;
constexpr int kExitBadTime = 1;
constexpr int kExitUsage = 2;

// Lines longer than this are bad times, whatever they hold.
constexpr size_t kMaxLine = 1024;
constexpr size_t kReadBlock = size_t{1} << 20;
constexpr size_t kWriteBlock = size_t{1} << 16;
// Width of the label column of the full listing.
constexpr int kLabelWidth = 11;
// Indent of the form descriptions in --help.
constexpr int kHelpIndent = 21;

void print_help() {
  std::printf(
      "%s\n"
      "Prints a time in every form the sattime library knows, one labelled line each,\n"
      "or with --to just one (the bare value, for scripts).\n"
      "\n"
      "TIME is read as ISO 8601 (2005-01-01T12:00:00.5Z), a zulu digit string of 7, 9,\n"
      "11, 13, 15, 16 or 19 digits (2005001120000500), or the word now, unless --from\n"
      "FORM names its form; --FORM TIME names the form of one TIME (--unix 1104580800.5,\n"
      "--tai93 ..., --tai58 ..., --ccsds HEX, --ymd ..., --jd ..., and every other input\n"
      "form). A TIME of - reads times from standard input, one per line, and -f FILE\n"
      "from FILE. With both --from and --to and no TIME or FILE, sattime converts\n"
      "standard input in bulk: one time per line in, one result per line out. With\n"
      "--to, every line read gives exactly one output line, empty for a blank line\n"
      "and for a bad one (whose message, with the line number, goes to standard\n"
      "error); with --json, a line without a result gives its object with null.\n"
      "\n"
      "Options:\n"
      "  --from FORM         read TIMEs (or lines) as FORM\n"
      "  --to FORM           print only FORM\n"
      "  -f, --file FILE     read TIMEs from FILE, one per line (- for standard input)\n"
      "  --json              one JSON object per time, keyed by the form names\n"
      "  --local             iso, ydhmsf and ymdhms in the host's local time (TZ)\n"
      "  --leap-info         the leap-second file in use, its entries, last step, expiry\n"
      "  --make-leap-file [LIST]\n"
      "                      write a tai-utc.dat file from a leap-seconds.list (default\n"
      "                      %s) to standard output\n"
      "  --help, --version\n"
      "\n"
      "Forms (in: read by --from, out: written by --to), shown for 2005-01-01T12:00:00.5Z:\n",
      kUsage, kDefaultLeapList);
  const auto form_help = [](const FormInfo& f) {
    const char* dir = f.input && f.output ? "in/out" : f.input ? "in" : "out";
    std::printf("  %-10s %-7s %s\n", f.name, dir, f.example);
    std::string what = f.what;
    for (size_t at = 0; (at = what.find('\n', at)) != std::string::npos; at += 1 + kHelpIndent)
      what.insert(at + 1, kHelpIndent, ' ');
    std::printf("%*s%s\n", kHelpIndent, "", what.c_str());
  };
  form_help(*find_form("auto"));
  for (const FormInfo& f : all_forms()) form_help(f);
  std::printf(
      "\n"
      "Times before 1972 use the UTC calendar without its early rate offsets; tai93,\n"
      "tai58 and leap count the leap seconds inserted after 1992 only.\n"
      "\n"
      "Leap seconds: an instant inside an inserted leap second shows second 60 in iso,\n"
      "iso-local, ymdhms and ydhmsf (2005-12-31T23:59:60.500Z, 2005365235960500) and\n"
      "seconds of day 86400 and more in yds, ydmsec and ccsds (2005 365 86400.5);\n"
      "unix and jd cannot name it and show the second before it (23:59:59.500), as\n"
      "the library maps it. Second 60 is read only where a leap second was inserted;\n"
      "seconds of day 86400 up to 86401 in yds, ydmsec and ccsds are that leap\n"
      "second where one was inserted, and roll into the next day elsewhere. Typed\n"
      "dates are checked: 2005-02-29, hour 24, minute 60 or day of year 366 of 2005\n"
      "are bad TIMEs.\n"
      "\n"
      "Leap-second data: $QXVARROOT/common/tai-utc.dat (or korvan/IETTime.dat,\n"
      "pelta/leapsec.dat); with QXVARROOT unset, the data tree installed with sattime.\n"
      "\n"
      "Exit status: 0 ok, 1 a bad TIME (bulk mode goes on and exits 1 at the end),\n"
      "2 bad usage.\n");
}

[[noreturn]] void usage_error(const std::string& why) {
  std::fprintf(stderr, "sattime: %s\n%sTry 'sattime --help'.\n", why.c_str(), kUsage);
  std::exit(kExitUsage);
}

struct Operand {
  std::string_view text;
  Form form;
  bool file;  // text names a file of TIMEs
};

struct Options {
  Form from = Form::kAuto;
  bool from_given = false;
  Form to = Form::kUnix;
  bool to_given = false;
  WriteOptions write;
  std::vector<Operand> operands;
};

// A text for a message: control and non-ASCII bytes as '?', long texts cut.
std::string shown(std::string_view s) {
  constexpr size_t kMaxShown = 80;
  std::string out;
  for (size_t i = 0; i < s.size() && i < kMaxShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    out += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
  }
  if (s.size() > kMaxShown) out += "...";
  return out;
}

class Output {
 public:
  Output() : buf_(kWriteBlock + 4 * kFieldMax) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room for at least n bytes at the returned pointer; commit what was used.
  char* reserve(size_t n) {
    if (n_ + n > buf_.size()) flush();
    if (n > buf_.size()) buf_.resize(n);
    return buf_.data() + n_;
  }
  void commit(size_t n) {
    n_ += n;
    if (n_ >= kWriteBlock) flush();
  }
  void put(std::string_view s) {
    std::memcpy(reserve(s.size()), s.data(), s.size());
    commit(s.size());
  }
  void put(char c) { put(std::string_view(&c, 1)); }
  void flush() {
    if (n_ > 0 && std::fwrite(buf_.data(), 1, n_, stdout) != n_) failed_ = true;
    n_ = 0;
  }
  bool ok() {
    flush();
    return !failed_ && std::fflush(stdout) == 0;
  }

 private:
  std::vector<char> buf_;
  size_t n_ = 0;
  bool failed_ = false;
};

void put_json_string(Output& out, std::string_view s) {
  out.put('"');
  for (const char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.put('\\');
      out.put(ch);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out.put(esc);
    } else {
      out.put(ch);
    }
  }
  out.put('"');
}

class Converter {
 public:
  explicit Converter(const Options& opt) : opt_(opt) {}

  // Converts one TIME; where is the file name of a line, nullptr for an
  // argument. False, after its message, when the TIME is bad or cannot be
  // written.
  bool convert(std::string_view text, Form form, const char* where, long line) {
    Moment m;
    std::string why;
    const ReadStatus st = read_time(form, text, &m, &why);
    if (st != ReadStatus::kOk) {
      if (st == ReadStatus::kOutOfRange) {
        why = "out of range: " + (why.empty() ? std::string("outside the years 1 to 9999") : why);
      } else if (st == ReadStatus::kBadField) {
        // why names the field
      } else if (text.empty()) {
        why = "empty";
      } else if (form == Form::kAuto) {
        why = "not ISO 8601, a zulu string of 7, 9, 11, 13, 15, 16 or 19 digits, or now; "
              "name other forms with --from FORM or a flag such as --unix";
      } else {
        why = std::string("not in form ") + info(form).name + ", e.g. " + info(form).example;
      }
      bad(text, why, where, line);
      return false;
    }
    if (opt_.to_given) return convert_to(text, m, where, line);
    listing(text, form, m);
    return true;
  }

  // Converts every line of a file descriptor.
  void stream(int fd, const char* name) {
    std::vector<char> buf(kReadBlock);
    size_t start = 0;
    size_t end = 0;
    long line = 0;
    bool skipping = false;  // inside a line too long to hold
    bool eof = false;
    while (true) {
      const char* data = buf.data();
      const void* nl = std::memchr(data + start, '\n', end - start);
      if (nl || (eof && start < end)) {
        const size_t stop = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : end;
        if (!skipping) handle_line(std::string_view(data + start, stop - start), name, ++line);
        skipping = false;
        start = nl ? stop + 1 : end;
        continue;
      }
      if (eof) break;
      if (end - start >= kMaxLine) {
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
      const ssize_t n = read(fd, buf.data() + end, buf.size() - end);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        flush_before_message();
        std::fprintf(stderr, "sattime: cannot read %s: %s\n", name, std::strerror(errno));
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

  void file(const char* path) {
    if (std::strcmp(path, "-") == 0) {
      stream(0, "<stdin>");
      return;
    }
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
      flush_before_message();
      std::fprintf(stderr, "sattime: cannot open %s: %s\n", shown(path).c_str(),
                   std::strerror(errno));
      failed_ = true;
      return;
    }
    stream(fd, path);
    close(fd);
  }

  int finish() {
    if (!out_.ok()) {
      std::fprintf(stderr, "sattime: write error: %s\n", std::strerror(errno));
      return kExitBadTime;
    }
    return failed_ ? kExitBadTime : kExitOk;
  }

 private:
  // One line in gives one line out when --to is given, so results stay
  // aligned with their input: an empty line for a blank or a bad one.
  void handle_line(std::string_view s, const char* name, long line) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
      s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    bool ok = false;
    if (s.empty()) {
      // blank: no result and no error
    } else if (s.size() > kMaxLine) {
      s = s.substr(0, kMaxLine);
      bad(s, "longer than 1024 bytes", name, line);
    } else if (std::memchr(s.data(), '\0', s.size())) {
      bad(s, "holds a NUL byte", name, line);
    } else {
      ok = convert(s, opt_.from, name, line);
    }
    if (!ok) no_result(s);
  }

  // The line of a line that gives no result: empty, or with --json the
  // input with a null value, so every output line stays a JSON object.
  void no_result(std::string_view text) {
    if (!opt_.to_given) return;
    if (opt_.write.json) {
      out_.put("{\"input\":");
      put_json_string(out_, text);
      out_.put(",\"");
      out_.put(info(opt_.to).name);
      out_.put("\":null}\n");
    } else {
      out_.put('\n');
    }
  }

  void flush_before_message() { out_.flush(); }

  void bad(std::string_view text, const std::string& why, const char* where, long line) {
    flush_before_message();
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
      if (n < 0) return cannot_write(text, where, line);
      out_.put("{\"input\":");
      put_json_string(out_, text);
      out_.put(",\"");
      out_.put(info(opt_.to).name);
      out_.put("\":");
      out_.put(std::string_view(field, static_cast<size_t>(n)));
      out_.put("}\n");
      return true;
    }
    char* dst = out_.reserve(kFieldMax + 1);
    const int n = write_time(opt_.to, m, opt_.write, dst);
    if (n < 0) return cannot_write(text, where, line);
    dst[n] = '\n';
    out_.commit(static_cast<size_t>(n) + 1);
    return true;
  }

  bool cannot_write(std::string_view text, const char* where, long line) {
    std::string why = std::string("cannot be written as ") + info(opt_.to).name;
    if (opt_.to == Form::kCcsds) why += " (1958-01-01 to 2137-06-06 only)";
    bad(text, why, where, line);
    return false;
  }

  void listing(std::string_view text, Form form, const Moment& t) {
    char field[kFieldMax];
    if (opt_.write.json) {
      out_.put("{\"input\":");
      put_json_string(out_, text);
      for (const FormInfo& f : all_forms()) {
        if (!f.output) continue;
        const int n = write_time(f.form, t, opt_.write, field);
        out_.put(",\"");
        out_.put(f.name);
        out_.put("\":");
        out_.put(n < 0 ? std::string_view("null") : std::string_view(field, static_cast<size_t>(n)));
      }
      out_.put("}\n");
      return;
    }
    if (blocks_++ > 0) out_.put('\n');
    char label[32];
    std::snprintf(label, sizeof label, "%-*s", kLabelWidth, "input");
    out_.put(label);
    out_.put(text);
    out_.put(" (");
    const Form shown_form = form == Form::kAuto ? recognised(text) : form;
    out_.put(shown_form == Form::kAuto ? "now" : info(shown_form).name);
    out_.put(")\n");
    for (const FormInfo& f : all_forms()) {
      if (!f.output) continue;
      const int n = write_time(f.form, t, opt_.write, field);
      std::snprintf(label, sizeof label, "%-*s", kLabelWidth, f.name);
      out_.put(label);
      out_.put(n < 0 ? std::string_view("-") : std::string_view(field, static_cast<size_t>(n)));
      out_.put('\n');
    }
  }

  const Options& opt_;
  Output out_;
  bool failed_ = false;
  long blocks_ = 0;
};

const FormInfo& form_argument(std::string_view option, const char* value, bool input) {
  const FormInfo* f = find_form(value);
  if (!f || (input ? !f->input : !f->output)) {
    usage_error(std::string(option) + ": '" + shown(value) + "' is not an " +
                (input ? "input" : "output") + " form (see sattime --help)");
  }
  return *f;
}

bool looks_like_number(const char* a) {
  return a[0] == '-' && ((a[1] >= '0' && a[1] <= '9') || a[1] == '.');
}

int run(int argc, char** argv) {
  Options opt;
  bool leap_info = false;
  bool make_leap = false;
  const char* leap_list = kDefaultLeapList;
  int other_options = 0;  // options other than the mode's own
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (options_done || a == "-" || !a.starts_with("-") || looks_like_number(argv[i])) {
      opt.operands.push_back({a, Form::kAuto, a == "-"});
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      print_help();
      return kExitOk;
    }
    if (a == "--version") {
      std::printf("sattime %s\n", sattime_version());
      return kExitOk;
    }
    if (a == "--leap-info") {
      leap_info = true;
      continue;
    }
    if (a == "--make-leap-file") {
      make_leap = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') leap_list = argv[++i];
      continue;
    }
    ++other_options;
    if (a == "-f" || a == "--file") {
      if (i + 1 >= argc) usage_error(std::string(a) + " needs a FILE");
      opt.operands.push_back({argv[++i], Form::kAuto, true});
      continue;
    }
    if (a == "--json") {
      opt.write.json = true;
      continue;
    }
    if (a == "--local") {
      opt.write.local = true;
      continue;
    }
    // --from FORM, --to FORM, --from=FORM, --to=FORM
    std::string_view name = a;
    const char* value = nullptr;
    if (const size_t eq = a.find('='); eq != std::string_view::npos) {
      name = a.substr(0, eq);
      value = argv[i] + eq + 1;
    }
    if (name == "--from" || name == "--to") {
      if (!value) {
        if (i + 1 >= argc) usage_error(std::string(name) + " needs a FORM");
        value = argv[++i];
      }
      const bool input = name == "--from";
      const FormInfo& f = form_argument(name, value, input);
      (input ? opt.from : opt.to) = f.form;
      (input ? opt.from_given : opt.to_given) = true;
      continue;
    }
    // --FORM TIME names the form of one TIME.
    const FormInfo* f = a.size() > 2 && !value ? find_form(a.substr(2)) : nullptr;
    if (f && f->input) {
      if (i + 1 >= argc) usage_error(std::string(a) + " needs a TIME");
      opt.operands.push_back({argv[++i], f->form, false});
      continue;
    }
    usage_error("unknown option '" + shown(a) + "'");
  }

  if (leap_info || make_leap) {
    if ((leap_info && make_leap) || other_options > 0 || !opt.operands.empty()) {
      usage_error(std::string(leap_info ? "--leap-info" : "--make-leap-file") +
                  " takes no other options or TIMEs");
    }
    if (make_leap) return make_leap_file(leap_list);
    use_bundled_data_when_unset();
    return print_leap_info();
  }

  if (opt.operands.empty() && !(opt.from_given && opt.to_given)) usage_error("no TIME given");

  bool needs_leap = !opt.to_given || info(opt.to).needs_leap || info(opt.from).needs_leap;
  for (const Operand& o : opt.operands) needs_leap = needs_leap || info(o.form).needs_leap;
  use_bundled_data_when_unset();
  if (needs_leap && !load_leap_table()) return kExitBadTime;

  Converter conv(opt);
  if (opt.operands.empty()) conv.file("-");
  for (const Operand& o : opt.operands) {
    if (o.file) {
      conv.file(std::string(o.text).c_str());
    } else {
      conv.convert(o.text, o.form == Form::kAuto ? opt.from : o.form, nullptr, 0);
    }
  }
  return conv.finish();
}

}  // namespace
}  // namespace sattime::tool

int main(int argc, char** argv) { return sattime::tool::run(argc, argv); }
