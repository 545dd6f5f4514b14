// Build step: a template's JSON to its pre-parsed form, which must read back as the very tree the JSON
// parses to; anything else fails the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/core/template_cache.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hoplark-preparse TEMPLATE.json OUT.hlt\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened is caught here. An empty one sets the fail bit on `text`,
    // not on `in`, so it gets past this check and is rejected by the parser.
    if (!in) {
        std::cerr << "hoplark-preparse: cannot read " << argv[1] << "\n";
        return 1;
    }
    nlohmann::json tree;
    try {
        tree = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        std::cerr << "hoplark-preparse: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    const std::string encoded = hl::template_cache::Encode(tree, text.str());
    nlohmann::json back;
    // Checked before the disk is touched, so a mismatch leaves an earlier output as it was.
    if (hl::template_cache::Decode(encoded, text.str(), back) != hl::template_cache::Status::Ok || back != tree) {
        std::cerr << "hoplark-preparse: " << argv[1] << ": the pre-parsed form does not read back as its JSON\n";
        return 1;
    }
    const std::filesystem::path out(argv[2]);
    std::error_code ec;
    // The error is not examined here: a folder that could not be made shows up when the part file
    // fails to open.
    std::filesystem::create_directories(out.parent_path(), ec);
    const std::filesystem::path part = out.string() + ".part";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream o(part, std::ios::binary | std::ios::trunc);
        o.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
        // Flushing brings out write errors still hidden in the buffer; a failed open also ends
        // here.
        if (!o.flush()) {
            std::cerr << "hoplark-preparse: cannot write " << part << "\n";
            return 1;
        }
    }
    // Renaming a finished file means OUT.hlt never holds a half-written result.
    std::filesystem::rename(part, out, ec);
    if (ec) {
        std::cerr << "hoplark-preparse: cannot write " << out << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
