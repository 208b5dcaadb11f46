#pragma once
// A test module written in code as the bytes of a file in its own format (MOD, S3M), for the
// comparison with other replayers, the fuzz seeds and the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace brackleton::testing {

struct GeneratedFile {
  std::string name;       // file name without the extension: "mod_finetune", "s3m_memory"
  std::string extension;  // "mod", "s3m"
  std::vector<std::uint8_t> bytes;
};

}  // namespace brackleton::testing
