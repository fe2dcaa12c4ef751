// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sample_disc/record_maker.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace zambbs::sample_disc {

namespace {

using record_layout::kDate;
using record_layout::kLongDesc;
using record_layout::kName;
using record_layout::kNewFlag;
using record_layout::kShortDesc;
using record_layout::kSize;
using record_layout::kSubmitter;
using record_layout::kTitle;

// One text field of a record: space-filled, written from the left, cut at
// its width. It writes straight into the record, so nothing is allocated.
class Field {
 public:
  // Blanks the whole field at once. Making a second Field over the same place therefore wipes what
  // the first one wrote, which Vary uses to replace ordinary text.
  Field(char* record, record_layout::Field field)
      : start_(record + field.offset), width_(static_cast<int>(field.size)) {
    std::memset(start_, ' ', field.size);
  }
  void Put(std::string_view text) {
    // Text past the width is dropped without a sign; once the field is full, further calls change
    // nothing.
    const int n = std::min(room(), static_cast<int>(text.size()));
    std::memcpy(start_ + used_, text.data(), static_cast<size_t>(n));
    used_ += n;
  }
  void PutChar(char c) {
    if (room() > 0) start_[used_++] = c;
  }
  void PutTwoDigits(int value) {
    // Keeps the last two digits only: 7 gives 07 and 123 gives 23.
    PutChar(static_cast<char>('0' + value / 10 % 10));
    PutChar(static_cast<char>('0' + value % 10));
  }
  void PutNumber(int value) {
    // Digits come out lowest first and are then written backwards. The loop runs at least once, so
    // 0 gives "0". The value must not be negative.
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && count < 12);
    while (count > 0) PutChar(digits[--count]);
  }
  int used() const { return used_; }
  int room() const { return width_ - used_; }

 private:
  char* start_;
  int width_;
  int used_ = 0;
};

void Blank(char* record, record_layout::Field field) {
  std::memset(record + field.offset, ' ', field.size);
}

// The table's length comes from its type, so entries can be added without touching a count. Doing
// so changes which entry a given draw picks, and with it the bytes that a seed produces.
template <size_t N>
std::string_view Pick(Random& random, const std::string_view (&table)[N]) {
  return table[random.Below(static_cast<int>(N))];
}

// Letters only, as the names of ordinary records must be alphanumeric.
constexpr std::string_view kNameStems[] = {
    "DISK", "ZIP",   "QB",   "TAX",  "CHESS", "LOTTO", "BBS",  "PRN",  "WIN",   "MATH",
    "GEO",  "FONT",  "MUSE", "PIX",  "EDIT",  "SCOUT", "GOLF", "HOME", "BIBLE", "CARD",
    "WORD", "SPELL", "LIST", "CALC", "MENU",  "STAR",  "FAX",  "DB",   "TREE",  "ATLAS"};

constexpr std::string_view kProducts[] = {
    "DiskMagic",       "QuickTax Pro",  "Chess Coach Jr",
    "Lotto Wizard",    "BBS Door Kit",  "Print Helper",
    "WinBar",          "Math Tutor",    "World Atlas",
    "FontMania",       "Muse Composer", "PixView",
    "EditPlus",        "Scout Planner", "Golf Scorecard",
    "Home Inventory",  "Bible Search",  "Solitaire Suite",
    "Word Hunt",       "Spell Bee",     "Mailing List Manager",
    "Loan Calculator", "Menu Maker",    "Star Charts",
    "FaxPro",          "Recipe Box",    "Family Tree",
    "Checkbook Plus",  "Typing Tutor",  "Label Printer"};

constexpr std::string_view kEditions[] = {
    "", "", "", " Deluxe", " Gold", " for Windows", " Lite", " Professional Edition"};

// Accented letters are single bytes, so each takes one place in a fixed-width field. A hex escape
// swallows any hex digits after it, so the next character must not be 0-9 or a-f; split the
// literal where it would be.
constexpr std::string_view kSubmitters[] = {
    "Quinn Barlow",       "Dana Whitfield",    "Ren\x82 Lef\x8Avre",   "J\x94rg Sch\x81tz",
    "Fran\x87ois Dubois", "Ana Mu\xA4oz",      "Pat O'Hara",           "Lee Kowalski",
    "Shareware Author",   "Mountain Software", "Blue Ridge BBS",       "Terry N. Oakes",
    "Sam & Jo Whitaker",  "K. Lindqvist",      "Marta Nov\xA0kov\xA0", "RiverSoft Ltd."};

constexpr std::string_view kShorts[] = {"Keeps your disk tidy, fast and safe",
                                        "Balances a checkbook in minutes",
                                        "Learn to type 60 words/minute!",
                                        "Menu-driven file manager",
                                        "The ONE utility you need",
                                        "Prints labels on any printer",
                                        "Arcade action with VGA graphics",
                                        "Track scores, handicaps, courses",
                                        "Sky charts for 10,000 stars",
                                        "Caf\x82 recipes, menus and costs",
                                        "Shareware: try before you buy",
                                        "Simple, friendly, and free to try"};

constexpr std::string_view kFragments[] = {
    "Supports CGA/EGA/VGA/SVGA displays.",
    "Menu-driven, mouse-aware, and easy to learn.",
    "Includes on-line help, sample files and a tutorial.",
    "Works with DOS 3.3 or later, 512K RAM.",
    "Registration brings a printed manual, free upgrades and support.",
    "Ideal for home/office use.",
    "Prints reports to any Epson/IBM compatible printer.",
    "No more lost files - everything is indexed.",
    "Shareware: try before you buy!",
    "Includes a r\x82sum\x82 template and cover letters.",
    "English/Espa\xA4ol/Deutsch (\x84, \x94, \x81) screens.",
    "Fast: sorts 10,000 records in seconds.",
    "Network-ready; multi-user file locking.",
    "Version 2 adds import/export, macros and colour themes.",
    "Great for kids 6-12, parents and teachers.",
    "Runs from floppy or hard disk.",
    "Music on most sound cards/PC speaker.",
    "BBS door: works with PCBoard, RBBS, and others.",
    "Full source code available to registered users.",
    "A must-have for every sysop."};

void PutName(Random& random, Field& name) {
  // The name is 1 to 8 characters long, and a longer stem is cut to that: length 3 turns CHESS
  // into CHE.
  const int length = 1 + random.Below(8);
  std::string_view stem = Pick(random, kNameStems);
  name.Put(stem.substr(0, static_cast<size_t>(length)));
  static constexpr std::string_view kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  while (name.used() < length) {
    // Fills up behind a short stem. The first six places may get a digit or a letter, later ones a
    // digit only: DISK at length 8 gains two of either kind, then two digits.
    name.PutChar(kChars[static_cast<size_t>(random.Below(name.used() < 6 ? 36 : 10))]);
  }
}

void PutDate(Random& random, Field& date, char separator) {
  date.PutTwoDigits(1 + random.Below(12));
  date.PutChar(separator);
  // Stopping at 28 keeps the day valid in every month, February included. The years run from 88 to
  // 95.
  date.PutTwoDigits(1 + random.Below(28));
  date.PutChar(separator);
  date.PutTwoDigits(88 + random.Below(8));
}

// A few bytes to several megabytes, spread evenly over the orders of
// magnitude, always whole bytes.
double OrdinarySize(Random& random) {
  // The scale is a power of ten from 1 to 1000000, chosen first so that small sizes are as common
  // as large ones. At scale 1 the result is 1 to 9, so an ordinary size is never 0.
  int scale = 1;
  for (int k = random.Below(7); k > 0; --k) scale *= 10;
  return static_cast<double>((1 + random.Below(9)) * scale + random.Below(scale));
}

// The size, a little-endian double whatever the host.
void PutSize(double size, char* record) {
  // Works on the bit pattern, lowest byte first: 1.0 is 0x3FF0000000000000 and is stored as six
  // zero bytes, then F0 3F.
  const auto bits = std::bit_cast<uint64_t>(size);
  for (size_t i = 0; i < kSize.size; ++i) {
    record[kSize.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
}

void PutTitle(Random& random, Field& title) {
  title.Put(Pick(random, kProducts));
  title.Put(Pick(random, kEditions));
  title.Put(" v");
  // Gives versions such as 2.07, from 1.00 to 5.99.
  title.PutNumber(1 + random.Below(5));
  title.PutChar('.');
  title.PutTwoDigits(random.Below(100));
  // The endings are put last, so on a long title they are the part that the field's width cuts.
  if (random.Chance(8)) title.Put(" - The Complete Shareware Collection");
  if (random.Chance(10)) title.Put(" <ZAM>");
}

// Whole fragments up to a target length of 0 to 399 bytes.
void PutLongText(Random& random, Field& text, int target) {
  while (true) {
    std::string_view fragment = Pick(random, kFragments);
    const int extra = (text.used() > 0 ? 1 : 0) + static_cast<int>(fragment.size());
    // Stops at the first fragment that does not fit, without trying a shorter one. With a target
    // of 40, "Ideal for home/office use." takes 26 bytes; a 30-byte fragment would make 57 with
    // its blank, so the text stays at 26. A target of 0 leaves the field blank.
    if (text.used() + extra > target) return;
    if (text.used() > 0) text.PutChar(' ');
    text.Put(fragment);
  }
}

// Mixes blank texts, texts near the upper limit, and a middle range of 40 to 339.
int LongTarget(Random& random) {
  if (random.Chance(4)) return 0;
  if (random.Chance(6)) return 399;
  return 40 + random.Below(300);
}

// Record n of the awkward category cycles through the cases that the list
// writers must cope with.
void Vary(Random& random, int n, char* out) {
  // Works on a finished ordinary record and replaces only the fields named in its case. Numbers
  // divisible by 16 stay ordinary, so 25 records show each case once and cases 1 to 9 twice.
  switch (n % 16) {
    case 1:
      Blank(out, kTitle);
      break;
    case 2:
      Field(out, kTitle).Put("Mega Utility Collection Volume Seven Deluxe v10.25");
      break;
    case 3:
      Field(out, kTitle).Put("ZAM Tools <ZAM> v1.0");
      break;
    case 4: {
      Field text(out, kLongDesc);
      // Fills the field to its very last byte, cutting a fragment if need be, where PutLongText
      // stops at 399.
      while (text.room() > 0) {
        text.Put(Pick(random, kFragments));
        text.PutChar(' ');
      }
      break;
    }
    case 5:
      Blank(out, kLongDesc);
      break;
    case 6: {
      Field text(out, kLongDesc);
      text.Put("Path:");
      // With "Path:" this makes 125 characters without a blank, longer than an 80-column row, so a
      // writer finds no place to break it.
      for (int i = 0; i < 12; ++i) text.Put("ABCDEFGHIJ");
      text.Put(" then normal words, commas, and/or slashes.");
      break;
    }
    case 7:
      PutSize(0, out);
      break;
    case 8:
      // Alternates between nine and eight digits: record 8 gets 123456789, record 24 gets
      // 12345678, record 40 the first again.
      PutSize(n % 32 == 8 ? 123456789.0 : 12345678.0, out);
      break;
    case 9:
      // A blank inside the name, which PutName does not produce.
      Field(out, kName).Put("MY FILE");
      break;
    case 10: {
      Field(out, kName).Put("ABCDEF35");
      Field date(out, kDate);
      // Draws a new date, this time with dashes. The extra draws also shift what the later records
      // of this generator get.
      PutDate(random, date, '-');
      break;
    }
    case 11:
      // Lower case, where ordinary records have only Y or N.
      out[kNewFlag.offset] = 'y';
      break;
    case 12:
      Blank(out, kDate);
      break;
    case 13: {
      // Put copies blanks as they are, so the leading and doubled ones reach the record.
      Field(out, kShortDesc).Put("  Leading blanks,  double  spaces");
      Field(out, kLongDesc).Put("  Two  spaces  between  words, and a trailing one.  ");
      break;
    }
    case 14: {
      Field(out, kSubmitter).Put("\x80\x81\x82\x83\x84\x85\x86\x87 \x94\x99\x9A");
      Field(out, kShortDesc).Put("Gr\x81\xE1 Gott! Caf\x82, na\x8Bve, \xA4");
      break;
    }
    case 15: {
      out[kNewFlag.offset] = 'Y';
      Field(out, kShortDesc).Put("A one-line description of exactly 46 bytes!!!");
      break;
    }
    default:
      break;
  }
}

}  // namespace

uint64_t Random::Next() {
  // The SplitMix64 generator: the state only steps by a fixed odd constant, and the lines below
  // mix a copy of it. The same starting state thus gives the same numbers, and unsigned overflow
  // simply wraps.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// All fields draw from one generator in this order, so moving, adding or dropping a draw changes
// the rest of the record and those after it, even for the same seed.
void MakeRecord(Random& random, RecordStyle style, int n, char* out) {
  Field name(out, kName);
  PutName(random, name);
  Field date(out, kDate);
  PutDate(random, date, '/');
  PutSize(OrdinarySize(random), out);
  Field(out, kSubmitter).Put(Pick(random, kSubmitters));
  Field title(out, kTitle);
  PutTitle(random, title);
  Field(out, kShortDesc).Put(Pick(random, kShorts));
  Field long_text(out, kLongDesc);
  // The target is drawn before the call, hence ahead of the fragments.
  PutLongText(random, long_text, LongTarget(random));
  out[kNewFlag.offset] = random.Chance(20) ? 'Y' : 'N';
  // Must come last, since it overwrites fields that are already filled.
  if (style == RecordStyle::kVaried) Vary(random, n, out);
}

}  // namespace zambbs::sample_disc
