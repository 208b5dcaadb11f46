/*
 * Recognises a module from its bytes and passes it to the matching importer. DetectFormat returns
 * at its first match, going from fixed signatures to a guess from the layout, so the order of its
 * tests is part of the result. ImportModule switches on that answer: XM, MOD and S3M come back as
 * a song, and the remaining answers end in an xm::ConversionError whose text is shown to the user.
 */
#include "import/module_import.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mod/mod_import.h"
#include "mod/mod_reader.h"
#include "modplayer/module_format.h"
#include "s3m/s3m_import.h"
#include "s3m/s3m_reader.h"
#include "xm/conversion.h"
#include "xm/xm_import.h"
#include "xm/xm_reader.h"

namespace brackleton::import {
namespace {

constexpr const char* kWhatWeRead = "mxm import reads XM, MOD and S3M";

// The length test comes first, so input too short for the text gives false and is not read past
// its end. "SCRM" at 0x2C, for example, needs at least 48 bytes. The text's closing NUL is not
// compared.
bool Has(const std::uint8_t* bytes, std::size_t size, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
}

// Formats other trackers write, known by a signature, that we do not read.
struct Signature {
  std::size_t at;
  const char* text;
  const char* name;
};
constexpr Signature kOthers[] = {
    {0, "IMPM", "an Impulse Tracker module"},
    {0, "MTM", "a MultiTracker module"},
    {0, "MMD", "an OctaMED module"},
    {0, "OKTASONG", "an Oktalyzer module"},
    {0, "FAR\xFE", "a Farandole module"},
    {0, "MAS_UTrack_V00", "an UltraTracker module"},
    {0, "PSM ", "a ProTracker Studio module"},
    {0, "DDMF", "an X-Tracker module"},
    {0, "AMF", "an Advanced Module Format module"},
    {0, "if", "a Composer 669 module"},
    {0, "JN", "a Composer 669 module"},
    {0, "MThd", "a MIDI file, not a module"},
    {0, "RIFF", "a RIFF file (a WAV sound or another module format)"},
    {0, "ziRCONia", "a compressed Impulse Tracker module (MMCMP)"},
};

}  // namespace

Detected DetectFormat(const std::uint8_t* bytes, std::size_t size) {
  // std::equal does not know where the input ends, so the size test has to stand before it.
  if (size >= sizeof kModuleMagic && std::equal(kModuleMagic, kModuleMagic + 4, bytes))
    return {Format::kMxm, "an MXM module"};
  if (Has(bytes, size, 0, "Extended Module: ")) return {Format::kXm, "an XM module"};
  if (Has(bytes, size, 0x2C, "SCRM")) return {Format::kS3m, "a Scream Tracker 3 module"};
  if (Has(bytes, size, 0x14, "!Scream!") || Has(bytes, size, 0x14, "BMOD2STM"))
    return {Format::kOther, "a Scream Tracker 2 module"};
  // The name returned points at a string literal in the table, so it outlives both the loop and
  // the input bytes.
  for (const Signature& s : kOthers)
    if (Has(bytes, size, s.at, s.text)) return {Format::kOther, s.name};
  if (mod::TaggedChannels(bytes, size) > 0) return {Format::kMod, "a MOD module"};
  // The untagged layout has no signature: only once every signature has been ruled out.
  if (mod::LooksLikeSoundtracker(bytes, size))
    return {Format::kMod, "a 15-sample Soundtracker MOD module"};
  // The name is null here, so a caller must look at the format before making a string of it;
  // ImportModule leaves its switch for this case without touching the name.
  return {Format::kUnknown, nullptr};
}

modfile::Song ImportModule(const std::uint8_t* bytes, std::size_t size,
                           modfile::Warnings& warnings) {
  const Detected found = DetectFormat(bytes, size);
  switch (found.format) {
    case Format::kXm:
      return xm::ImportXm(xm::ReadXm(bytes, size), warnings);
    case Format::kMxm:
      throw xm::ConversionError{"already an MXM module: there is nothing to import"};
    case Format::kOther:
      // A MIDI file, for example, gives "a MIDI file, not a module: mxm import reads XM, MOD and
      // S3M".
      throw xm::ConversionError{std::string(found.name) + ": " + kWhatWeRead};
    case Format::kMod:
      return mod::ImportMod(bytes, size, warnings);
    case Format::kS3m:
      return s3m::ImportS3m(s3m::ReadS3m(bytes, size), warnings);
    case Format::kUnknown:
      break;
  }
  throw xm::ConversionError{std::string("not a module mxm import knows: ") + kWhatWeRead};
}

}  // namespace brackleton::import
