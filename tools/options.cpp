// The command line, read option by option. A hand-written reader rather than
// getopt_long: negative numbers are TIMEs, and --FORM TIME names a form for
// every input form.
#include "options.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "output.hpp"

namespace sattime::tool {
namespace {

// Broadcast weeks of up to 16 bits, as the library resolves them.
constexpr int kMaxWeekBits = 16;

// A minus sign alone is no number, so "-" stays standard input. "-5" and "-.5" pass, while "-f"
// and "-V" go on to the option readers.
bool looks_like_number(std::string_view a) {
  return a.size() >= 2 && a[0] == '-' && ((a[1] >= '0' && a[1] <= '9') || a[1] == '.');
}

// The arguments, one at a time, with the value of an option taken from
// "--name=value" or the next argument.
class Args {
 public:
  Args(int argc, char** argv) : argc_(argc), argv_(argv) {}
  bool done() const { return i_ >= argc_; }
  // Needs done() to be false: there is no bounds check here. i_ starts at 1 because argv[0] is the
  // program's name.
  std::string_view next() { return argv_[i_++]; }
  // The next argument, when there is one and it is no option.
  bool take_plain(std::string* out) {
    // An argument starting with '-' is left in place, so that read() still sees it as an option,
    // or as standard input for "-".
    if (done() || argv_[i_][0] == '-') return false;
    *out = argv_[i_++];
    return true;
  }
  // Takes even an argument that starts with '-'. This lets "--unix -5" carry a negative TIME, and
  // it also means that "--to --json" takes "--json" as the FORM.
  bool take_any(std::string* out) {
    if (done()) return false;
    *out = argv_[i_++];
    return true;
  }

 private:
  int argc_;
  char** argv_;
  int i_ = 1;
};

// Fills opt_ in one pass over the arguments. Rules that depend on several options together are not
// judged on the way: the option methods only note what was given, and check_mode decides at the
// end, so the order of the options does not matter to them.
class Reader {
 public:
  // Keeps references to *opt and *error, so both must outlive the Reader.
  Reader(int argc, char** argv, Options* opt, std::string* error)
      : args_(argc, argv), opt_(*opt), error_(*error) {}

  bool read() {
    while (!args_.done()) {
      const std::string_view a = args_.next();
      // The number test has to come before the option readers, or "-5" would be refused as an
      // unknown option. Once "--" has been seen, everything lands here, a second "--" included;
      // "-" still means standard input.
      if (options_done_ || a == "-" || !a.starts_with("-") || looks_like_number(a)) {
        opt_.operands.push_back({std::string(a), Form::kAuto, a == "-"});
      } else if (a == "--") {
        options_done_ = true;
      } else if (!(a.starts_with("--") ? long_option(a) : short_option(a))) {
        return false;
      }
      // These modes end the reading at once, without check_mode: "--help" works beside options
      // that would clash, and later arguments are never looked at. A bad argument before it has
      // already failed.
      if (opt_.mode == Mode::kHelp || opt_.mode == Mode::kHelpForms ||
          opt_.mode == Mode::kVersion || opt_.mode == Mode::kComplete)
        return true;
    }
    return check_mode();
  }

 private:
  // Returns false in every case, so that a caller can report and give up in one return statement
  // or at the end of a || chain.
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // The value of option name: after '=' when given so, else the next argument.
  bool value(std::string_view name, const std::string_view* inline_value, const char* what,
             std::string* out) {
    // A null pointer means no '=' was written. "--near=" is a value too, the empty text, and does
    // not reach for the next argument; options that cannot take an empty value test for it
    // themselves.
    if (inline_value) {
      *out = std::string(*inline_value);
      return true;
    }
    if (args_.take_any(out)) return true;
    return fail(std::string(name) + " needs a " + what);
  }

  bool no_value(std::string_view name, const std::string_view* inline_value) {
    return !inline_value || fail("option '" + std::string(name) + "' takes no value");
  }

  // *on is set only once the option is known to carry no value, so "--json=1" fails and leaves it
  // as it was.
  bool flag(std::string_view name, const std::string_view* inline_value, bool* on) {
    if (!no_value(name, inline_value)) return false;
    *on = true;
    return true;
  }

  // Short options are not bundled: "-hV" is unknown. Text joined to -f is the path as it stands,
  // so "-fa.txt" reads a.txt; a bare "-f" takes the next argument.
  bool short_option(std::string_view a) {
    if (a == "-h") return set_mode(Mode::kHelp);
    if (a == "-V") return set_mode(Mode::kVersion);
    if (a.starts_with("-f")) {
      ++other_options_;
      const std::string_view rest = a.substr(2);
      return file("-f", rest.empty() ? nullptr : &rest);
    }
    return fail("unknown option '" + shown(a) + "'");
  }

  bool long_option(std::string_view a) {
    std::string_view name = a;
    std::string_view inline_text;
    // Points at inline_text when there is an '=' and stays null otherwise, which tells "--to="
    // from "--to". It is valid only during this call, so the methods it is passed to copy the
    // text.
    const std::string_view* inline_value = nullptr;
    // The first '=' splits, so a value may hold more of them: "--near=a=b" gives the value "a=b".
    if (const size_t eq = a.find('='); eq != std::string_view::npos) {
      name = a.substr(0, eq);
      inline_text = a.substr(eq + 1);
      inline_value = &inline_text;
    }
    if (name == "--help") return no_value(name, inline_value) && set_mode(Mode::kHelp);
    if (name == "--help-forms") return no_value(name, inline_value) && set_mode(Mode::kHelpForms);
    if (name == "--complete") {
      if (!value(name, inline_value, "WHAT", &opt_.complete)) return false;
      return set_mode(Mode::kComplete);
    }
    if (name == "--version") return no_value(name, inline_value) && set_mode(Mode::kVersion);
    if (name == "--leap-info") return no_value(name, inline_value) && set_mode(Mode::kLeapInfo);
    if (name == "--make-leap-file") {
      // LIST is optional, hence take_plain: in "--make-leap-file --install" the default list stays
      // and --install is read as an option. A LIST that starts with '-' can only be given after
      // '='.
      if (inline_value) {
        opt_.leap_list = std::string(*inline_value);
      } else {
        args_.take_plain(&opt_.leap_list);
      }
      return set_mode(Mode::kMakeLeapFile);
    }
    if (name == "--quiet") return flag(name, inline_value, &opt_.quiet);
    if (name == "--install") {
      // Noted apart from the value, so that check_mode can refuse the option outside
      // --make-leap-file wherever it stands on the line.
      make_output_given_ = true;
      return flag(name, inline_value, &opt_.leap_install);
    }
    if (name == "--output") {
      make_output_given_ = true;
      if (!value(name, inline_value, "PATH", &opt_.leap_output)) return false;
      // An empty leap_output stands for standard output, so an empty PATH must not pass as a given
      // one.
      if (opt_.leap_output.empty()) return fail("--output needs a PATH");
      return true;
    }
    if (name == "--leap-file") {
      if (!value(name, inline_value, "FILE", &opt_.leap_file)) return false;
      // An empty leap_file means that none was given; taking "--leap-file=" would silently fall
      // back to the default table.
      if (opt_.leap_file.empty()) return fail("--leap-file needs a FILE");
      leap_file_given_ = true;
      return true;
    }
    // Every option handled below this line is refused beside --leap-info and --make-leap-file. An
    // option meant to go with those modes has to be handled above it.
    ++other_options_;
    if (name == "--file") return file(name, inline_value);
    if (name == "--json") return flag(name, inline_value, &opt_.write.json);
    if (name == "--local") return flag(name, inline_value, &opt_.write.local);
    if (name == "--from" || name == "--to") return form_option(name, inline_value);
    if (name == "--digits") return digits(name, inline_value);
    if (name == "--ccsds-format") return layout(name, inline_value);
    if (name == "--week-bits") return week_bits(name, inline_value);
    if (name == "--near") {
      // Only the text is kept. It is read as a time in convert_all, after the leap table is
      // loaded.
      if (!value(name, inline_value, "TIME", &opt_.near)) return false;
      near_given_ = true;
      return true;
    }
    if (name == "--rinex-system") return rinex_system(name, inline_value);
    if (name == "--rinex-skip") return flag(name, inline_value, &opt_.rinex_skip);
    if (name == "--ccsds-epoch") return ccsds_epoch(name, inline_value);
    if (name == "--epoch") return value(name, inline_value, "NAME or UNITS", &opt_.epoch);
    if (name == "--calendar") return value(name, inline_value, "CALENDAR", &opt_.calendar);
    if (name == "--units-metadata") {
      return value(name, inline_value, "TEXT", &opt_.units_metadata);
    }
    // --FORM TIME names the form of one TIME.
    const FormInfo* f = find_form(name.substr(2));
    // Reached only when no fixed option matched, so an option's name wins over a form of the same
    // name. The operand is never a file: "--unix -" is the text "-", not standard input.
    if (f && f->input) {
      std::string text;
      if (!value(name, inline_value, "TIME", &text)) return false;
      opt_.operands.push_back({text, f->form, false});
      return true;
    }
    return fail("unknown option '" + shown(name) + "'");
  }

  bool set_mode(Mode mode) {
    if (mode == Mode::kLeapInfo || mode == Mode::kMakeLeapFile) {
      // Reading stops at the other modes, so a mode other than kConvert here is a leap mode.
      // Giving the same one twice is no clash. It is noted rather than reported, so a --help
      // further on still gets its answer.
      if (opt_.mode != Mode::kConvert && opt_.mode != mode) leap_modes_clash_ = true;
    }
    opt_.mode = mode;
    return true;
  }

  bool file(std::string_view name, const std::string_view* inline_value) {
    std::string path;
    if (!value(name, inline_value, "FILE", &path)) return false;
    // The lines of the file are read in the form of --from, not in this kAuto. A path of "-"
    // becomes standard input when the file is opened.
    opt_.operands.push_back({path, Form::kAuto, true});
    return true;
  }

  bool form_option(std::string_view name, const std::string_view* inline_value) {
    std::string v;
    if (!value(name, inline_value, "FORM", &v)) return false;
    const bool input = name == "--from";
    const FormInfo* f = find_form(v);
    // A form may be read only, written only or both, so it is checked for the direction asked. If
    // the option is repeated, the last FORM holds.
    if (!f || (input ? !f->input : !f->output)) {
      return fail(std::string(name) + ": '" + shown(v) + "' is not an " +
                  (input ? "input" : "output") + " form (see sattime --help)");
    }
    (input ? opt_.from : opt_.to) = f->form;
    (input ? opt_.from_given : opt_.to_given) = true;
    return true;
  }

  bool digits(std::string_view name, const std::string_view* inline_value) {
    std::string v;
    if (!value(name, inline_value, "number", &v)) return false;
    int n = -1;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole text must be the number: "3x" stops early, an empty text and "+3" do not parse,
    // and a number too big for int gives an error code. "-1" does parse and is caught by n < 0.
    if (ec != std::errc() || end != v.data() + v.size() || n < 0 || n > kMaxDigits) {
      return fail("--digits: '" + shown(v) + "' is not a number of fraction digits from 0 to " +
                  std::to_string(kMaxDigits));
    }
    opt_.write.digits = n;
    return true;
  }

  // One layout per kind of code; the same value reads and writes.
  bool layout(std::string_view name, const std::string_view* inline_value) {
    std::string v;
    if (!value(name, inline_value, "LAYOUT", &v)) return false;
    // The layout given before for the same kind, so that none silently wins.
    std::string* before = v.starts_with("cuc:")   ? &layout_cuc_
                          : v.starts_with("cds:") ? &layout_cds_
                          : v == "pfield"         ? &layout_pfield_
                                                  : nullptr;
    // Tested before the value is read, so a second layout of one kind fails even when it is the
    // same. "cuc:4.2" then "cds:2.2" is fine; "cuc:4.2" then "cuc:4.3" is not. A value of no known
    // kind has no slot and is left to read_layout.
    if (before != nullptr && !before->empty()) {
      return fail("--ccsds-format: '" + shown(v) + "' after '" + shown(*before) +
                  "': one layout per kind of code");
    }
    if (!read_layout(v, &opt_.read.codes)) {
      return fail("--ccsds-format: '" + shown(v) +
                  "' is not a layout: cuc:C.F (C coarse 1-7, F fine 0-10 octets), cds:D.S (D "
                  "day octets 2 or 3, S sub-ms octets 0, 2 or 4), either with :p for a "
                  "P-field, or pfield");
    }
    // The whole of read.codes is copied, here and in ccsds_epoch, so that the writer has every
    // layout and epoch given so far, in whichever order they came.
    opt_.write.codes = opt_.read.codes;
    if (before != nullptr) *before = v;
    return true;
  }

  bool week_bits(std::string_view name, const std::string_view* inline_value) {
    std::string v;
    if (!value(name, inline_value, "number", &v)) return false;
    int n = -1;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Zero is refused because week_bits > 0 is how check_mode and the conversion tell that the
    // option was given.
    if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > kMaxWeekBits) {
      return fail("--week-bits: '" + shown(v) + "' is not a number of bits from 1 to " +
                  std::to_string(kMaxWeekBits) + " (10 GPS LNAV, 12 Galileo, 13 BeiDou)");
    }
    opt_.read.week_bits = n;
    return true;
  }

  // RINEX's three-letter names of the file time systems.
  bool rinex_system(std::string_view name, const std::string_view* inline_value) {
    std::string v;
    if (!value(name, inline_value, "SYSTEM", &v)) return false;
    constexpr struct {
      const char* name;
      int scale;
    } kSystems[] = {{"GPS", SATTIME_GPS}, {"GLO", SATTIME_GLONASS}, {"GAL", SATTIME_GST},
                    {"BDT", SATTIME_BDT}, {"QZS", SATTIME_QZSST},   {"IRN", SATTIME_IRNSST}};
    // Names match exactly, so "gps" in lower case is refused.
    for (const auto& s : kSystems) {
      if (v == s.name) {
        opt_.read.rinex_scale = s.scale;
        return true;
      }
    }
    return fail("--rinex-system: '" + shown(v) + "' is not GPS, GLO, GAL, BDT, QZS or IRN");
  }

  // The epoch of agency-epoch codes, read and written alike.
  bool ccsds_epoch(std::string_view name, const std::string_view* inline_value) {
    std::string v;
    if (!value(name, inline_value, "TIME", &v)) return false;
    if (!read_epoch(v, &opt_.read.codes)) {
      return fail("--ccsds-epoch: '" + shown(v) +
                  "' is not a time: YYYY-MM-DDThh:mm:ss[.f] or YYYY-DDDThh:mm:ss[.f] in TAI, no "
                  "zone");
    }
    opt_.write.codes = opt_.read.codes;
    return true;
  }

  // Runs once, after the last argument, when all the flags are final. The first rule broken gives
  // the message.
  bool check_mode() {
    // True when just one of the two was given: neither is fine, and so is the pair.
    if ((opt_.read.week_bits > 0) != near_given_)
      return fail("--week-bits and --near go together: --week-bits N --near TIME");
    // The count form can come in three ways: --from count, --to count, or --count TIME on a single
    // operand. Each needs an epoch to count from.
    bool counts = opt_.from == Form::kCount || opt_.to == Form::kCount;
    for (const Operand& o : opt_.operands) counts = counts || o.form == Form::kCount;
    if (opt_.epoch.empty() && (!opt_.calendar.empty() || !opt_.units_metadata.empty()))
      return fail("--calendar and --units-metadata go with --epoch UNITS");
    if (opt_.epoch.empty() && counts)
      return fail("the count form needs --epoch NAME or --epoch UNITS");
    const bool leap_mode = opt_.mode == Mode::kLeapInfo || opt_.mode == Mode::kMakeLeapFile;
    if (leap_mode && (leap_modes_clash_ || other_options_ > 0 || !opt_.operands.empty())) {
      return fail(std::string(opt_.mode == Mode::kLeapInfo ? "--leap-info" : "--make-leap-file") +
                  " takes no other options or TIMEs");
    }
    // Kept apart from the test above because --leap-info does take --leap-file, so that option is
    // not counted in other_options_.
    if (opt_.mode == Mode::kMakeLeapFile && leap_file_given_)
      return fail("--make-leap-file takes no other options or TIMEs");
    if (make_output_given_ && opt_.mode != Mode::kMakeLeapFile)
      return fail("--install and --output go with --make-leap-file");
    if (opt_.leap_install && !opt_.leap_output.empty())
      return fail("--make-leap-file takes --install or --output PATH, not both");
    // With no operand, convert_all reads standard input. That is allowed only when both forms were
    // named, so a bare "sattime" gives the usage message instead of waiting for input.
    if (!leap_mode && opt_.operands.empty() && !(opt_.from_given && opt_.to_given))
      return fail("no TIME given");
    return true;
  }

  Args args_;
  Options& opt_;
  std::string& error_;
  bool options_done_ = false;
  // The --ccsds-format value taken for each kind of code, "" before one.
  std::string layout_cuc_, layout_cds_, layout_pfield_;
  bool leap_modes_clash_ = false;
  bool leap_file_given_ = false;
  // A flag of its own, since the text of --near may be empty even when the option was given.
  bool near_given_ = false;
  bool make_output_given_ = false;
  int other_options_ = 0;  // options other than the leap modes' own
};

// Why sattime_epoch_cf refused the --epoch, --calendar and --units-metadata
// of opt.
std::string cf_trouble(const Options& opt, int st) {
  // Appended, not "'" + s: g++ 12 at -O3 warns falsely (-Wrestrict) on that form.
  std::string units = "'";
  units += shown(opt.epoch);
  units += '\'';
  sattime_epoch probe{};
  // The unit word of the units: "years" from "years since 2000-01-01". Without a blank, find gives
  // npos and the word is the whole text.
  const std::string_view word = std::string_view(opt.epoch).substr(0, opt.epoch.find(' '));
  switch (st) {
    case SATTIME_EARG:
      // The status does not say which argument was refused, so the call is repeated with units
      // known to be good. First only the calendar is passed, then the metadata with it; if neither
      // brings the error back, the units themselves are at fault. What lands in probe is not used.
      if (sattime_epoch_cf("s since 2000-01-01", opt.calendar.c_str(), nullptr, &probe) ==
          SATTIME_EARG) {
        return "calendar '" + shown(opt.calendar) +
               "' is not one sattime decodes: standard, gregorian, proleptic_gregorian, utc "
               "or tai (model calendars such as noleap or 360_day are cftime's)";
      }
      if (sattime_epoch_cf("s since 2000-01-01", opt.calendar.c_str(), opt.units_metadata.c_str(),
                           &probe) == SATTIME_EARG) {
        return "units_metadata '" + shown(opt.units_metadata) +
               "' is not 'leap_seconds: none', 'utc' or 'unknown' with a Gregorian calendar";
      }
      // Leaving out the first letter matches "Year" and "year", "Months" and "month" alike.
      if (word.find("ear") != word.npos || word.find("onth") != word.npos || word == "yr") {
        return units + ": year and month in time units are UDUNITS' tropical year " +
               "(365.242198781 days) and a twelfth of it, not calendar years or months; " +
               "CF advises against them; write days or seconds";
      }
      return units + ": a utc or tai reference takes no zone offset other than zero";
    case SATTIME_ERANGE:
      return units + ": the reference is outside the calendar (standard: from 1582-10-15, " +
             "Julian before; utc: from 1972-01-01; tai: from 1958-01-01)";
    case SATTIME_EFIELD:
      return units +
             ": a field of the reference is out of range (second 60 only in an inserted "
             "second, under --calendar utc)";
    case SATTIME_EBADTEXT:
      return units +
             " is neither an epoch name (unix, ptp, ntp, gps, tai58, tai93, j2000, tt2000, mjd, "
             "jd, cdf_epoch) nor CF units such as 'seconds since 1993-01-01 00:00:00'";
    default:
      return units + ": " + sattime_strerror(st);
  }
}

}  // namespace

// Tries the text as an epoch name, then as CF units, and gives readers and writers the same
// result. An empty --epoch leaves count.given false, which keeps the count form out of the full
// listing.
bool resolve_epoch(Options* opt, std::string* error) {
  if (opt->epoch.empty()) return true;
  CountEpoch& c = opt->read.count;
  c.given = true;
  const bool plain_name = opt->calendar.empty() && opt->units_metadata.empty();
  // A calendar or metadata makes sense only with CF units, so the name lookup is then skipped:
  // starting from SATTIME_EARG sends the text straight to sattime_epoch_cf.
  int st = plain_name ? sattime_epoch_named(opt->epoch.c_str(), &c.epoch) : SATTIME_EARG;
  if (st != SATTIME_OK) {
    // Replaces the status of the failed name lookup, so cf_trouble explains the CF reading only.
    st = sattime_epoch_cf(opt->epoch.c_str(), opt->calendar.c_str(), opt->units_metadata.c_str(),
                          &c.epoch);
    std::string cal;
    // The mask is needed because char may be signed: the byte 0xE9 would reach tolower as -23,
    // outside the range it is defined for, and becomes 233.
    for (const char ch : opt->calendar) cal += static_cast<char>(std::tolower(ch & 0xFF));
    // No calendar counts as standard, which is Julian before 1582-10-15. The names are compared in
    // lower case, so "Standard" matches too.
    c.julian_before_1582 = cal.empty() || cal == "standard" || cal == "gregorian";
  }
  if (st != SATTIME_OK) {
    *error = "--epoch: " + cf_trouble(*opt, st);
    return false;
  }
  // Copied only after the epoch has been read, so counts are written from the same epoch they are
  // read from.
  opt->write.count = c;
  const std::string_view meta = opt->units_metadata;
  // The note is only information for run to print, and the epoch is already settled. For
  // "leap_seconds: none" neither branch holds and no note is made.
  if (meta.find("utc") != meta.npos || meta.find("UTC") != meta.npos) {
    opt->note = "units_metadata '" + shown(opt->units_metadata) +
                "': counts read at 86400 s a day, as CF says; the true interval from the "
                "reference is longer by the leap seconds between";
  } else if (meta.find("nknown") != meta.npos || meta.find("NKNOWN") != meta.npos) {
    opt->note = "units_metadata '" + shown(opt->units_metadata) +
                "': counts read at 86400 s a day; the writer did not say whether they hold "
                "leap seconds, so a time may be off by those between the reference and it";
  }
  return true;
}

namespace {

// Kept by hand beside long_option: an option added there is missing from the completion until its
// name is added here too. The short options are not listed.
constexpr const char* kOptionNames[] = {
    "--from",         "--to",          "--file",       "--json",           "--local",
    "--digits",       "--week-bits",   "--near",       "--rinex-system",   "--rinex-skip",
    "--ccsds-format", "--ccsds-epoch", "--epoch",      "--calendar",       "--units-metadata",
    "--leap-file",    "--leap-info",   "--quiet",      "--make-leap-file", "--output",
    "--install",      "--help",        "--help-forms", "--version",        "--complete",
};

}  // namespace

std::span<const char* const> option_names() { return kOptionNames; }

bool print_completion_words(const std::string& what) {
  if (what == "options") {
    for (const char* name : kOptionNames) std::printf("%s\n", name);
    // The same f.input test as in long_option, so each --FORM offered is one that the reader
    // accepts.
    for (const FormInfo& f : all_forms()) {
      if (f.input) std::printf("--%s\n", f.name);
    }
    return true;
  }
  // Refused before anything is printed, so the usage error that follows does not come after half a
  // list.
  if (what != "from" && what != "to") return false;
  for (const FormInfo& f : all_forms()) {
    if (what == "from" ? f.input : f.output) std::printf("%s\n", f.name);
  }
  return true;
}

// The Reader lives only for this call. On failure *opt may already hold the options read before
// the bad one, so it should not be used.
bool parse_options(int argc, char** argv, Options* opt, std::string* error) {
  return Reader(argc, argv, opt, error).read();
}

}  // namespace sattime::tool
