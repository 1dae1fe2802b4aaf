#pragma once

#include <string>

// UTF-8, the transport's text, to and from the UTF-16 of the Windows calls.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
