// Fuzz target: arbitrary bytes through the S3M import (reader, conversion, module writer).
// A file is refused with an error, or becomes a module of S3M's rules that the loader accepts,
// the same image on a second import; that module renders a little and exports to XM.
#include <cstddef>
#include <cstdint>

#include "fuzz/imported_file_checks.h"
#include "modfile/song.h"
#include "s3m/s3m_import.h"
#include "s3m/s3m_reader.h"

namespace {

brackleton::modfile::Song Import(const std::uint8_t* data, std::size_t size,
                                 brackleton::modfile::Warnings& warnings) {
  return brackleton::s3m::ImportS3m(brackleton::s3m::ReadS3m(data, size), warnings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return brackleton::fuzz::CheckImportedFile(Import, brackleton::kRulesS3m, data, size);
}
