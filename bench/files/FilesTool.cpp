// Runs one file helper on the command line and prints its wall time, so bench/compare_files.sh can
// time it beside the standard tools in the same run.
#include "engine/core/Log.h"
#include "files/MD5Encrypt.h"
#include "files/Tools.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: files_tool md5file FILE | compress SRC DEST | decompress ZIP DEST\n");
        return 2;
    }
    const std::string op = argv[1];
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    if (op == "md5file")
        std::printf("%s\n", Tessary::MD5Encrypt::md5file(argv[2]).c_str());
    else if (op == "compress" && argc == 4)
        Tessary::Tools::Compress(argv[2], argv[3]);
    else if (op == "decompress" && argc == 4)
        ok = Tessary::Tools::Decompress(argv[2], argv[3]);
    else
        return 2;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%.6f\n", seconds);
    return ok ? 0 : 1;
}
