/*
 * Puts the translation of a key into a text widget, upper- or lower-cased if asked, and translates
 * again at each language switch while enabled. The setters and OnEnable lead to Translate, which
 * gets the text from LocalizationManager, maps its case one character at a time and writes it to
 * the widget. Translate also records a lasting result with its inputs in shown_, which StillShown
 * compares at the next enabling to spare a second lookup. Case mapping is done by the local
 * helpers, which decode UTF-8, map one code to one code and encode it again.
 */
#include "startup/LocalizationText.h"

#include <cstdint>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/services/Services.h"

namespace {

// Decodes one UTF-8 character at `at`; a malformed byte is returned as itself (flagged), so it is
// copied through unchanged.
char32_t Decode(std::string_view text, size_t& at, bool& malformed) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  malformed = false;
  size_t length = 1;
  char32_t code = lead;
  // 0xC0 and 0xC1 are left to the malformed branch: they could only start a two-byte form of an
  // ASCII character, which UTF-8 forbids.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0x80) {
    malformed = true;
  }
  if (!malformed && length > 1) {
    // Checked before the trailing bytes are read, since a sequence cut off at the end would take
    // the index past the view.
    if (at + length > text.size()) {
      malformed = true;
    } else {
      for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
          malformed = true;
          break;
        }
        // Each trailing byte adds six bits: D0 B0 gives 0x10 from the lead, then (0x10 << 6) |
        // 0x30 = 0x0430.
        code = (code << 6) | (byte(at + i) & 0x3F);
      }
    }
  }
  // Only the lead is consumed, so the bytes after it are decoded afresh and a valid letter
  // following a broken sequence still gets its case mapped.
  if (malformed) {
    ++at;
    return lead;
  }
  at += length;
  return code;
}

void Encode(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool Between(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// In the blocks where upper and lower case alternate, the upper letter sits at an even (or odd) place.
bool PairedUpper(char32_t c, bool upperEven) { return (c % 2 == 0) == upperEven; }

// One code gives one code, so a letter whose capital form is two letters, such as 0x00DF, stays as
// it is. Codes outside the listed Latin, Greek and Cyrillic ranges also come back unchanged.
char32_t Upper(char32_t c, bool turkic) {
  if (Between(c, 'a', 'z')) return c == 'i' && turkic ? 0x0130 : c - 32;
  if (c < 0x80) return c;
  if ((Between(c, 0x00E0, 0x00FE) && c != 0x00F7)) return c - 32;
  if (c == 0x00FF) return 0x0178;
  if (c == 0x0131) return 'I';
  // The ranges leave out 0x0130 and 0x0131, the dotted and dotless i, which are no pair of each
  // other. Inside them 0x0101 is odd, so it becomes 0x0100.
  if (Between(c, 0x0100, 0x012F) || Between(c, 0x0132, 0x0137) || Between(c, 0x014A, 0x0177)) {
    return PairedUpper(c, true) ? c : c - 1;
  }
  if (Between(c, 0x0139, 0x0148) || Between(c, 0x0179, 0x017E)) return PairedUpper(c, false) ? c : c - 1;
  if (Between(c, 0x03B1, 0x03C1) || Between(c, 0x03C3, 0x03CB)) return c - 32;
  // Final sigma shares its capital with 0x03C3. Lower gives 0x03C3 back, so upper-casing and then
  // lower-casing does not restore it.
  if (c == 0x03C2) return 0x03A3;
  if (c == 0x03AC) return 0x0386;
  if (Between(c, 0x03AD, 0x03AF)) return c - 37;
  if (c == 0x03CC) return 0x038C;
  if (Between(c, 0x03CD, 0x03CE)) return c - 63;
  if (Between(c, 0x0430, 0x044F)) return c - 32;
  if (Between(c, 0x0450, 0x045F)) return c - 80;
  if (Between(c, 0x0460, 0x0481) || Between(c, 0x048A, 0x04BF) || Between(c, 0x04D0, 0x052F)) {
    return PairedUpper(c, true) ? c : c - 1;
  }
  if (Between(c, 0x04C1, 0x04CE)) return PairedUpper(c, false) ? c : c - 1;
  if (c == 0x04CF) return 0x04C0;
  return c;
}

char32_t Lower(char32_t c, bool turkic) {
  if (Between(c, 'A', 'Z')) return c == 'I' && turkic ? 0x0131 : c + 32;
  if (c < 0x80) return c;
  if (c == 0x0130) return 'i';
  if (Between(c, 0x00C0, 0x00DE) && c != 0x00D7) return c + 32;
  if (c == 0x0178) return 0x00FF;
  if (Between(c, 0x0100, 0x012F) || Between(c, 0x0132, 0x0137) || Between(c, 0x014A, 0x0177)) {
    return PairedUpper(c, true) ? c + 1 : c;
  }
  if (Between(c, 0x0139, 0x0148) || Between(c, 0x0179, 0x017E)) return PairedUpper(c, false) ? c + 1 : c;
  // The gap at 0x03A2 is an unassigned code; adding 32 to it would give the final sigma.
  if ((Between(c, 0x0391, 0x03A1) || Between(c, 0x03A3, 0x03AB))) return c + 32;
  if (c == 0x0386) return 0x03AC;
  if (Between(c, 0x0388, 0x038A)) return c + 37;
  if (c == 0x038C) return 0x03CC;
  if (Between(c, 0x038E, 0x038F)) return c + 63;
  if (Between(c, 0x0410, 0x042F)) return c + 32;
  if (Between(c, 0x0400, 0x040F)) return c + 80;
  if (Between(c, 0x0460, 0x0481) || Between(c, 0x048A, 0x04BF) || Between(c, 0x04D0, 0x052F)) {
    return PairedUpper(c, true) ? c + 1 : c;
  }
  if (Between(c, 0x04C1, 0x04CE)) return PairedUpper(c, false) ? c + 1 : c;
  if (c == 0x04C0) return 0x04CF;
  return c;
}

// Compares only the part before the first "-" or "_", so "tr-TR" and "tr" both match; the
// comparison is case-sensitive, and an empty culture is not Turkic.
bool IsTurkic(std::string_view culture) {
  const std::string_view language = culture.substr(0, culture.find_first_of("-_"));
  return language == "tr" || language == "az";
}

template <class Map>
std::string MapCase(std::string_view utf8, std::string_view culture, Map map) {
  const bool turkic = IsTurkic(culture);
  std::string out;
  // The result can outgrow the input: in Turkish the one-byte "i" becomes the two-byte 0x0130. The
  // spare bytes only save a reallocation.
  out.reserve(utf8.size() + 4);
  size_t at = 0;
  while (at < utf8.size()) {
    bool malformed = false;
    const char32_t code = Decode(utf8, at, malformed);
    if (malformed) {
      out += static_cast<char>(code);
    } else {
      Encode(map(code, turkic), out);
    }
  }
  return out;
}

}  // namespace

std::string LocalizationText::UpperCase(std::string_view utf8, std::string_view culture) {
  return MapCase(utf8, culture, Upper);
}

std::string LocalizationText::LowerCase(std::string_view utf8, std::string_view culture) {
  return MapCase(utf8, culture, Lower);
}

void LocalizationText::SetTranslationKey(std::string newKey, std::optional<LocalizationArgs> newArgs) {
  key = std::move(newKey);
  args = std::move(newArgs);
  Translate();
}

// Keeps the arguments set earlier, whereas the two-argument form replaces them, clearing them when
// given none.
void LocalizationText::SetTranslationKey(std::string newKey) {
  key = std::move(newKey);
  Translate();
}

void LocalizationText::SetData(std::optional<LocalizationArgs> newArgs) {
  args = std::move(newArgs);
  Translate();
}

void LocalizationText::Translate() {
  if (!text) text = GetComponent<Text>();
  if (!text) return;
  bool lasting = false;
  std::string shown = LocalizationManager::Localize(key, args ? *args : LocalizationArgs{}, lasting);
  std::string culture;
  // The culture is asked for only when a case is applied; otherwise it stays empty in shown_, and
  // StillShown does not compare it.
  if (ToUpper || ToLower) culture = Services::App().CultureName();
  // When both flags are set, ToUpper wins.
  if (ToUpper) {
    shown = UpperCase(shown, culture);
  } else if (ToLower) {
    shown = LowerCase(shown, culture);
  }
  // With no record, the next enabling translates again, so replaced character values,
  // culture-formatted numbers or a key not found before are brought up to date.
  if (!lasting) {
    shown_.reset();
    text->text = std::move(shown);
    return;
  }
  // Copied, not moved, because the same string is moved into shown_ below.
  text->text = shown;
  shown_ = Shown{key,
                 args,
                 ToUpper,
                 ToLower,
                 std::move(culture),
                 LocalizationManager::TranslationsVersion(),
                 text.get(),
                 std::move(shown)};
}

// True only if the widget still holds the recorded text and every input matches. Comparing the
// text itself catches other code having written to the widget since.
bool LocalizationText::StillShown() const {
  if (!shown_ || !text || shown_->widget != text.get() || text->text != shown_->text) return false;
  if (shown_->key != key || shown_->args != args || shown_->upper != ToUpper || shown_->lower != ToLower) return false;
  if ((ToUpper || ToLower) && shown_->culture != Services::App().CultureName()) return false;
  return shown_->version == LocalizationManager::TranslationsVersion();
}

// A switch made while disabled is not heard, but it changes TranslationsVersion, so StillShown
// fails here and the text is translated anew.
void LocalizationText::OnEnable() {
  if (!text) text = GetComponent<Text>();
  // Windows are shown again and again: a text still as its last lasting translation left it stays.
  if (!StillShown()) Translate();
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] { Translate(); });
}

void LocalizationText::OnDisable() { languageChange_.Reset(); }
