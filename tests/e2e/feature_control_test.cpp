// The browser control's feature controls that start-up writes for the
// launcher's own executable name, read back from the registry of the test
// prefix after a start that reaches the login window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "e2e_support.h"
#include "game_window_driver.h"
#include "process_driver.h"
#include "screen_input.h"

namespace {

constexpr wchar_t kFeatureControl[] = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl";
constexpr wchar_t kEmulation[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
constexpr wchar_t kGpu[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING";

// The DWORD named `name` under HKCU\subkey, or -1 when there is none.
long long ReadDword(const wchar_t* subkey, const std::wstring& name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, subkey, name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return -1;
  return value;
}

void WriteDword(const wchar_t* subkey, const std::wstring& name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(
      RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
      ERROR_SUCCESS);
  RegCloseKey(key);
}

class FeatureControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterStandInBrowserDll(Widen(STAND_IN_BROWSER_DLL))); }
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kFeatureControl); }
  void TearDown() override {
    if (m_process.Pid()) KillProcess(m_process.Pid());
    RegDeleteTreeW(HKEY_CURRENT_USER, kFeatureControl);
  }

  // Starts the sample skin (login window first) as <name>.exe with the given
  // [global] settings and waits for its first visible window.
  void StartUntilLoginWindow(const std::string& name,
                             std::vector<std::pair<std::string, std::string>> globals) {
    const std::string dir = ScratchDir(name);
    const std::string exe = dir + "\\" + name + ".exe";
    globals.push_back({"firstUrl", ""});
    globals.push_back({"server", ""});
    ASSERT_TRUE(
        WriteLauncher(exe, MakeArchive(SampleSkinArchive(SampleConfigWith(SAMPLE_SKIN_DIR, globals)))));
    SetEnvironmentVariableW(L"STAND_IN_BROWSER_SCENARIO", nullptr);
    ASSERT_TRUE(m_process.Start(exe, dir));
    ASSERT_TRUE(WaitUntil([&] { return !m_process.TopLevelWindows().empty(); }, 20000)) << "no window";
  }

  DrivenProcess m_process;
};

TEST_F(FeatureControlTest, DefaultsAskForTheNewestModeAndHardwareRendering) {
  StartUntilLoginWindow("feature_default", {});
  EXPECT_EQ(ReadDword(kEmulation, L"feature_default.exe"), 11001);
  EXPECT_EQ(ReadDword(kGpu, L"feature_default.exe"), 1);
}

TEST_F(FeatureControlTest, ConfiguredValuesAndAModeOfZeroLeavesThePlayersValue) {
  WriteDword(kEmulation, L"feature_zero.exe", 7000);
  WriteDword(kGpu, L"feature_zero.exe", 1);
  StartUntilLoginWindow("feature_zero", {{"browserMode", "0"}, {"gpuRendering", "0"}});
  EXPECT_EQ(ReadDword(kEmulation, L"feature_zero.exe"), 7000);
  EXPECT_EQ(ReadDword(kGpu, L"feature_zero.exe"), 0);
}

TEST_F(FeatureControlTest, AnUnwritableKeyNeverStopsStartUp) {
  // A volatile FeatureControl key cannot take the ordinary (non-volatile)
  // subkeys start-up creates: every write fails.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kFeatureControl, 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  StartUntilLoginWindow("feature_locked", {{"browserMode", "9000"}});
  EXPECT_EQ(ReadDword(kEmulation, L"feature_locked.exe"), -1);
  EXPECT_FALSE(m_process.HasExited());
}

}  // namespace
