// The table of protected locations over fixed folders: each protected place, each exception of
// its closed list, the spellings that must not slip past it, whole trees, and registry keys.
#include "uProtected.h"

#include <gtest/gtest.h>

#include <string>

namespace tnx {
namespace {

TProtectedLocations Table() {
  TProtectedFolders f;
  f.Windows = "C:\\Windows\\";
  f.ProgramFolder = "C:\\Program Files\\Tarnix Pro\\";
  f.ProgramFiles = {"C:\\Program Files\\", "C:\\Program Files (x86)\\"};
  return TProtectedLocations(f);
}

struct TPathCase {
  const char* path;
  const char* reason;  // null: not protected
};

const TPathCase kPaths[] = {
    // The Windows folder and its system folders, in the spellings Windows accepts.
    {"C:\\Windows\\notepad.exe", "the Windows folder"},
    {"C:\\Windows\\System32\\drivers\\etc\\hosts", "the system folder"},
    {"c:/windows/./SysWOW64//msvcrt.dll", "the 32-bit system folder"},
    {"\\\\?\\C:\\WINDOWS\\WinSxS\\x86_a\\a.dll", "the component store"},
    {"C:\\Windows.\\System32 \\kernel32.dll", "the system folder"},
    {"C:\\Windows\\Temp\\..\\explorer.exe", "the Windows folder"},
    {"C:\\Windows\\Sysnative\\config\\SAM", "the system folder (Sysnative)"},
    {"C:\\Windows\\Temp\\", "the Windows folder"},  // what is in Temp goes, Temp itself stays
    {"C:\\Windows\\x.log\\", "the Windows folder"},  // a folder named like a log is no log
    {"C:\\Windows\\$hf_mig$\\readme.txt", "the Windows folder"},
    {"C:\\Windows\\Prefetch\\Layout.ini", "the Windows folder"},
    {"C:\\Windows\\SoftwareDistribution\\DataStore\\DataStore.edb", "the Windows folder"},
    {"C:\\Windows\\System32\\wbem\\Logs\\wbemcore.dll", "the system folder"},
    // Exceptions: what the built-in categories and the junk folders of current Windows take.
    {"C:\\Windows\\setupact.log", nullptr},
    {"C:\\Windows\\KB123456.log", nullptr},
    {"C:\\Windows\\MEMORY.DMP", nullptr},
    {"C:\\Windows\\$NtUninstallKB123456$\\", nullptr},
    {"C:\\Windows\\$NtUninstallKB123456$\\spuninst\\spuninst.exe", nullptr},
    {"C:\\Windows\\$NtServicePackUninstall$\\x.dll", nullptr},
    {"C:\\Windows\\$MSI31Uninstall_KB1$\\x", nullptr},
    {"C:\\Windows\\$hf_mig$\\KB123456\\update\\update.exe", nullptr},
    {"C:\\Windows\\ie7updates\\KB1\\x.dll", nullptr},
    {"C:\\Windows\\ie8updates\\KB2\\", nullptr},
    {"C:\\Windows\\Temp\\sub\\x.dat", nullptr},
    {"C:\\Windows\\Prefetch\\NOTEPAD.EXE-1234.pf", nullptr},
    {"C:\\Windows\\Debug\\UserMode\\userenv.log", nullptr},
    {"C:\\Windows\\CSC\\v2.0.6\\x", nullptr},
    {"C:\\Windows\\System32\\wbem\\Logs\\wbemess.lo_", nullptr},
    {"C:\\Windows\\SysWOW64\\wbem\\Logs\\a.log", nullptr},
    {"C:\\Windows\\Sysnative\\wbem\\Logs\\a.log", nullptr},
    {"C:\\Windows\\Logs\\CBS\\CBS.log", nullptr},
    {"C:\\Windows\\System32\\LogFiles\\WMI\\x.etl", nullptr},
    {"C:\\Windows\\Minidump\\010125-1.dmp", nullptr},
    {"C:\\Windows\\LiveKernelReports\\WATCHDOG\\a.dmp", nullptr},
    {"C:\\Windows\\SoftwareDistribution\\Download\\abc\\x.cab", nullptr},
    {"C:\\Windows\\SoftwareDistribution\\DeliveryOptimization\\x", nullptr},
    {"C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache\\a",
     nullptr},
    {"C:\\Windows\\ServiceProfiles\\LocalService\\AppData\\Local\\FontCache\\Fonts\\a.dat", nullptr},
    {"C:\\Windows\\System32\\FNTCACHE.DAT", nullptr},
    {"C:\\Windows.old\\Windows\\System32\\ntoskrnl.exe", nullptr},
    // Boot files, at the root of any drive only.
    {"C:\\bootmgr", "a boot file"},
    {"D:\\pagefile.sys", "a boot file"},
    {"c:\\HIBERFIL.SYS", "a boot file"},
    {"C:\\boot.ini", "a boot file"},
    {"C:\\Boot\\BCD", "the boot folder"},
    {"E:\\EFI\\Microsoft\\Boot\\bootmgfw.efi", "the EFI boot folder"},
    {"C:\\data\\bootmgr", nullptr},
    // The program's own folder: itself, its files and data folders; its traces and saved lists
    // are the user's.
    {"C:\\Program Files\\Tarnix Pro\\", "the program's own folder"},
    {"C:\\Program Files\\Tarnix Pro\\tarnix.xml", "the program's own folder"},
    {"C:\\Program Files\\Tarnix Pro\\tarnix.exe", "a program file in a program-files folder"},
    {"C:\\Program Files\\Tarnix Pro\\defines\\windows.def", "the program's own folder"},
    {"C:\\Program Files\\Tarnix Pro\\languages\\", "the program's own folder"},
    {"C:\\Program Files\\Tarnix Pro\\traces\\tarnix.20250101.txt", nullptr},
    {"C:\\Program Files\\Tarnix Pro\\saves\\list.txt", nullptr},
    // Programs in the program-files folders, at any depth; other files there are open.
    {"C:\\Program Files\\App\\app.exe", "a program file in a program-files folder"},
    {"C:\\Program Files (x86)\\App\\sub\\x.DLL", "a program file in a program-files folder"},
    {"C:\\Program Files\\App\\drv.sys", "a program file in a program-files folder"},
    {"C:\\Program Files\\App\\setup.msi", "a program file in a program-files folder"},
    {"C:\\Program Files\\App\\ctl.ocx", "a program file in a program-files folder"},
    {"C:\\Program Files\\App\\cache\\x.tmp", nullptr},
    {"C:\\Program Files\\App\\setup.exe\\", nullptr},
    {"D:\\Games\\game.exe", nullptr},
    // The user hives with their logs, wherever they lie.
    {"C:\\Users\\Ann\\NTUSER.DAT", "a user's registry hive"},
    {"C:\\Users\\Ann\\ntuser.dat.LOG1", "a user's registry hive"},
    {"C:\\Users\\Ann\\NTUSER.DAT{016888bd-6c6f-11de-8d1d-001e0bcde3ec}.TM.blf", "a user's registry hive"},
    {"C:\\Users\\Ann\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat", "a user's registry hive"},
    {"C:\\Windows\\Temp\\ntuser.dat", "a user's registry hive"},
    {"C:\\Users\\Ann\\ntuser.ini", nullptr},
    // Paths that could lead anywhere.
    {"Windows\\System32\\x.dll", "not a full path"},
    {"C:Windows\\x.log", "not a full path"},
    {"C:\\..\\Windows\\x.dll", "not a full path"},
    {"", "not a full path"},
    // Shares and other drives are not the Windows folder.
    {"\\\\server\\share\\Windows\\x.dll", nullptr},
    {"\\\\?\\UNC\\server\\share\\bootmgr", "a boot file"},
    {"D:\\Windows\\x.dll", nullptr},
};

TEST(ProtectedLocations, EachPlaceAndEachExceptionOfTheTable) {
  const TProtectedLocations t = Table();
  for (const TPathCase& c : kPaths) {
    std::string reason;
    const bool isProtected = t.IsProtectedPath(c.path, &reason);
    EXPECT_EQ(isProtected, c.reason != nullptr) << c.path << " (" << reason << ")";
    if (c.reason && isProtected) {
      EXPECT_EQ(reason, c.reason) << c.path;
    }
  }
}

TEST(ProtectedLocations, ARuleOnAWholeTreeIsRefusedOnlyWhereNothingInItIsOpen) {
  const TProtectedLocations t = Table();
  const struct {
    const char* folder;
    bool refused;
  } cases[] = {
      {"C:\\Windows\\System32\\drivers\\etc\\", true},
      {"C:\\Windows\\WinSxS", true},
      {"C:\\Windows\\Fonts\\", true},
      {"C:\\Boot\\", true},
      {"C:\\Program Files\\Tarnix Pro\\defines\\", true},
      {"relative\\folder\\", true},
      // Something below may be cleaned: the objects are asked one by one.
      {"C:\\Windows\\", false},
      {"C:\\Windows\\System32\\", false},  // wbem\Logs, LogFiles, FNTCACHE.DAT
      {"C:\\Windows\\ServiceProfiles\\", false},
      {"C:\\Windows\\Temp\\", false},
      {"C:\\", false},
      {"C:\\Program Files\\", false},
      {"C:\\Program Files\\Tarnix Pro\\", false},
      {"C:\\Users\\Ann\\", false},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(t.IsProtectedTree(c.folder, &reason), c.refused) << c.folder << " (" << reason << ")";
  }
}

TEST(ProtectedLocations, TheSystemsRegistryHivesAtAnyDepth) {
  const struct {
    const char* key;
    bool isProtected;
  } cases[] = {
      {"HKLM\\SYSTEM", true},
      {"HKLM\\SYSTEM\\CurrentControlSet\\Services", true},
      {"hkey_local_machine\\sam\\SAM", true},
      {"HKLM\\SECURITY\\Policy", true},
      {"HKLM\\\\System\\\\Setup\\", true},
      {"\\REGISTRY\\MACHINE\\SYSTEM\\Select", true},
      {"HKCC\\Software", true},
      {"HKEY_CURRENT_CONFIG\\System", true},
      {"HKLM", false},
      {"HKLM\\SOFTWARE\\Microsoft", false},
      {"HKLM\\SYSTEMX\\a", false},
      {"HKCU\\SYSTEM\\a", false},
      {"HKCU\\Software\\App", false},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(TProtectedLocations::IsProtectedRegistryKey(c.key, &reason), c.isProtected) << c.key;
    if (c.isProtected) {
      EXPECT_FALSE(reason.empty()) << c.key;
    }
  }
}

}  // namespace
}  // namespace tnx
