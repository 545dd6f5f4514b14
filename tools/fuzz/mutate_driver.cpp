// Drives a fuzz target without libFuzzer (gcc, the sanitizer build): replays the given files, then runs
// mutated copies of them. Mutations know a little JSON: values swapped for ones of another type, paths
// that leave the resource folder, cut and doubled ranges, flipped bytes.
//
//   fuzz_scene [--runs N] [--seed S] [--keep DIR] FILE_OR_FOLDER...
//
// The input being run is written to DIR/current first (default: the working folder), so a crash leaves it
// behind to be kept as a fixture; a clean finish removes it. Exit 0 when every input ran.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

const char* const Replacements[] = {
    "7", "-1", "0", "1e39", "-1e308", "18446744073709551616", "null", "true", "[]", "{}", "[[]]", "[null]",
    "\"\"", "\"x\"", "[1]", "[1,2,3,4,5]", "{\"type\":7}", "\"../../../etc/passwd\"", "\"/etc/passwd\"",
    "\"Prefabs/../../x\"", "\"\\u0000\"", "\"\\ud800\"", "nan", "t=nan", "t=inf", "clock +1e300", "\xff\xfe",
    "\"Prefabs/UI/Canvas\"", "{\"prefab\":\"Prefabs/TD/World\"}", "\"Scenes/Fuzz\"",
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Start and end of a JSON-ish value or token around `at`: a string, a number, a word, or one bracket.
std::pair<std::size_t, std::size_t> TokenAround(const std::string& s, std::size_t at) {
    std::size_t b = at, e = at;
    if (s[at] == '"') {
        e = at + 1;
        while (e < s.size() && s[e] != '"') e += s[e] == '\\' ? 2 : 1;
        return {b, std::min(e + 1, s.size())};
    }
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '='; };
    if (!word(s[at])) return {at, at + 1};
    while (b > 0 && word(s[b - 1])) --b;
    while (e < s.size() && word(s[e])) ++e;
    return {b, e};
}

void Mutate(std::string& s, std::mt19937_64& rng) {
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % (n == 0 ? 1 : n)); };
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < count; ++i) {
        if (s.empty()) {
            s = Replacements[pick(std::size(Replacements))];
            continue;
        }
        const std::size_t at = pick(s.size());
        switch (rng() % 6) {
            case 0:
            case 1: {  // a value of another type
                const auto [b, e] = TokenAround(s, at);
                s.replace(b, e - b, Replacements[pick(std::size(Replacements))]);
                break;
            }
            case 2: s.erase(at, 1 + pick(std::min<std::size_t>(64, s.size() - at))); break;
            case 3: {
                const std::size_t n = 1 + pick(std::min<std::size_t>(256, s.size() - at));
                s.insert(pick(s.size()), s.substr(at, n));
                break;
            }
            case 4: s[at] = static_cast<char>(s[at] ^ (1u << pick(8))); break;
            default: s.insert(at, Replacements[pick(std::size(Replacements))]); break;
        }
    }
    if (s.size() > 1 << 20) s.resize(1 << 20);
}

void Run(const std::string& input, const fs::path& current) {
    {
        std::ofstream out(current, std::ios::binary | std::ios::trunc);
        out << input;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 1000;
    std::uint64_t seed = 1;
    fs::path keep = ".";
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--runs" || arg == "--seed" || arg == "--keep") && i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--runs") runs = std::strtol(value, nullptr, 10);
            else if (arg == "--seed") seed = std::strtoull(value, nullptr, 10);
            else keep = value;
        } else if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::is_regular_file(arg)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "%s: no file or folder %s\n", argv[0], arg.c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());  // the same seed gives the same inputs
    std::vector<std::string> corpus;
    for (const fs::path& f : files) corpus.push_back(ReadFile(f));
    if (corpus.empty()) corpus.emplace_back();
    fs::create_directories(keep);
    const fs::path current = keep / "current";
    for (const std::string& input : corpus) Run(input, current);
    std::mt19937_64 rng(seed);
    for (long i = 0; i < runs; ++i) {
        std::string input = corpus[rng() % corpus.size()];
        Mutate(input, rng);
        Run(input, current);
    }
    fs::remove(current);
    std::printf("%zu inputs replayed, %ld mutated inputs run, no crash.\n", corpus.size(), runs);
    return 0;
}
