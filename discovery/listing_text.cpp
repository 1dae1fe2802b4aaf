/*
 * Reads a whole file in 64 KiB chunks, and trims spaces and tabs from both ends of a text view.
 */
#include "discovery/listing_text.h"

#include <array>
#include <fstream>

namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

std::string FileText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::string text;
    std::array<char, 65536> chunk{};
    // The gcount check keeps the final short chunk, whose read fails; a file that never opens
    // reads nothing and gives the empty text.
    while (stream.read(chunk.data(), chunk.size()) || stream.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(stream.gcount()));
    }
    return text;
}

std::string_view WithoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        // Text of blanks only gives an empty view.
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}
