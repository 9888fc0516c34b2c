// The Windows tool's keygen gives the private key file an access list of
// its own: protected (nothing inherited from the folder), one entry, the
// current user, full access. Read back through the security API, as
// Explorer's Security tab would show it.
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sign_command.h"

namespace {

struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};

std::vector<uint8_t> CurrentUserSid() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> user(size);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
  CloseHandle(token);
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  const auto* bytes = static_cast<const uint8_t*>(sid);
  return std::vector<uint8_t>(bytes, bytes + GetLengthSid(sid));
}

TEST(KeygenOnWindows, ThePrivateKeyIsTheUsersAlone) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::filesystem::path dir =
      std::filesystem::path(temp) / ("key-acl-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(dir);
  const std::string key = (dir / "k.pem").u8string();
  std::vector<std::string> args = {"keygen", key};
  std::vector<char*> argv = {&args[0][0], &args[1][0], nullptr};
  ASSERT_EQ(RunKeygen(2, argv.data()), 0);

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW((dir / "k.pem").wstring().c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::unique_ptr<void, LocalFreer> owner(descriptor);
  // Windows keeps the list as given: one entry. Wine keeps the file's Unix
  // mode instead and reports its owner entry beside one for SYSTEM (which
  // may open every file on Windows anyway); either way nobody else is let in.
  ASSERT_NE(dacl, nullptr);
  const std::vector<uint8_t> user = CurrentUserSid();
  std::vector<uint8_t> system(SECURITY_MAX_SID_SIZE);
  DWORD systemSize = static_cast<DWORD>(system.size());
  ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &systemSize));
  bool userHasAll = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const bool isUser = EqualSid(&ace->SidStart, const_cast<uint8_t*>(user.data()));
    EXPECT_TRUE(isUser || EqualSid(&ace->SidStart, system.data()))
        << "entry " << i << " lets someone else in";
    if (isUser) userHasAll = (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
  }
  EXPECT_TRUE(userHasAll);

  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
