// A libFuzzer program for one entry of entries.h, chosen by HR_FUZZ_TARGET when it is built.
#include "entries.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void (*chosen())(const QByteArray&) {
    for (const fuzz::Target& t : fuzz::targets())
        if (std::strcmp(t.name, HR_FUZZ_TARGET) == 0) return t.run;
    std::fprintf(stderr, "no fuzz entry named %s\n", HR_FUZZ_TARGET);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto run = chosen();
    run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
