#pragma once

// Reading the listings that name makers (see data_files.h).

#include <filesystem>
#include <string>
#include <string_view>

// The whole file, or the empty text when it cannot be read.
std::string FileText(const std::filesystem::path& file);

// `text` without the spaces and tabs around it.
std::string_view WithoutBlanks(std::string_view text);
