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

// Whether a byte starts a double-byte character of CP_ACP (IsDBCSLeadByte):
// the lead-byte rule (config/gbk_text.h) of callers that must follow the
// system's actual code page, such as paths the system gave us.
bool IsSystemLeadByte(unsigned char byte);
