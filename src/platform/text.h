// Text conversions between the encodings the launcher meets: UTF-8 (our own
// texts in the sources), UTF-16 (the W functions and COM) and the system code
// page (configuration values, which stay bytes in it; GBK on the target
// machines). Invalid input is replaced, never rejected: the result of a
// conversion is always displayable.
#pragma once

#include <string>
#include <string_view>

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
// CP_ACP: the system code page of the running process.
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
