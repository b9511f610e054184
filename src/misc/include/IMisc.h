/* The table of the system-services library misc.dll: the one interface between the cleaner and
   the library. Compiled by both sides; plain C types only, so nothing C++ crosses the boundary.

   Conventions of every operation:
   - calling convention IMISC_CALL (stdcall), BOOL results (nonzero = success);
   - every text, paths and names included, is UTF-8 (NUL-terminated), in both directions; a
     caller of an older version passed ANSI, so the version word changed with the texts;
   - a text result is written into the caller's buffer (buf, bufLen) and the operation returns
     the length of the whole text without its NUL, or -1 on failure; a result of bufLen or more
     means the text was cut and the caller asks again with a larger buffer;
   - a list of strings is passed as an array of NUL-terminated strings and its length;
   - no operation lets an exception or a C++ object leave the library. */
#ifndef TARNIX_IMISC_H
#define TARNIX_IMISC_H

#include <windows.h>
#include <stdint.h>

#define IMISC_VERSION 0x1015000u
#define IMISC_CALL __stdcall
#define IMISC_EXPORT_NAME "GetIMisc"

#ifdef __cplusplus
extern "C" {
#endif

/* Folder kinds of GetFolder. */
enum TMiscFolder {
  MF_APPDATA = 0,     /* {appdata} */
  MF_COMMONAPPDATA,   /* {commonappdata} */
  MF_LOCALAPPDATA,    /* {localappdata} */
  MF_OPERACACHE,      /* {operacache} */
  MF_PROFILES,        /* {profiles} */
  MF_USERPROFILE,     /* {userprofile} */
  MF_COMMONFILES,     /* {pfcommon} */
  MF_PROGRAMFILES,    /* {pf} */
  MF_WINDOWS,         /* {win} */
  MF_SYSTEM,          /* {sys} */
  MF_COOKIES,
  MF_IECACHE,
  MF_RECENT,
  MF_OFFICERECENT,
  MF_USERTEMP,
  MF_WINDOWSTEMP,
  MF_PREFETCH,
  MF_OESTORE,
  MF_CRASHDUMPS,
  MF_COUNT
};

/* Outlook default folders counted and emptied by the Outlook operations. */
#define OL_FOLDER_DELETED 3
#define OL_FOLDER_JUNK 23

typedef void* TMozProfilesHandle; /* 0: none */

typedef struct IMisc {
  uint32_t Version; /* IMISC_VERSION */

  /* Folder of a kind, without trailing backslash (the caller adds it); -1 where the system has none. */
  int (IMISC_CALL* GetFolder)(int kind, char* buf, int bufLen);
  /* Install folder of an application from its registry key and program file name; -1 if unknown. */
  int (IMISC_CALL* GetAppInstallFolder)(const char* searchKey, const char* searchExe, char* buf, int bufLen);
  /* Roots of the fixed drives ("c:\"), joined by sep. */
  int (IMISC_CALL* GetFixedDrives)(const char* sep, char* buf, int bufLen);
  /* 0 same, -1 a in b, 1 b in a, 2 unrelated, 255 undecidable. */
  int (IMISC_CALL* IsSubFolder)(const char* a, const char* b);
  /* A file time (universal) as a local date-time in days since 30 December 1899. */
  BOOL (IMISC_CALL* FileTimeToDateTime)(const FILETIME* ft, double* dateTime);
  /* Size in bytes and number of files of a tree; links are not followed. */
  BOOL (IMISC_CALL* FolderSize)(const char* folder, int64_t* size, int64_t* fileCount);
  BOOL (IMISC_CALL* RemoveFile)(const char* path);
  BOOL (IMISC_CALL* RecycleFile)(const char* path);
  /* Removes a folder with everything below it; a link is removed itself, never what it points to. */
  BOOL (IMISC_CALL* DelTree)(const char* folder);

  /* Registry; root is "machine" (HKLM) or "user" (HKCU). */
  BOOL (IMISC_CALL* DeleteRegKey)(const char* root, const char* key);
  BOOL (IMISC_CALL* RegKeyExists)(const char* root, const char* key);
  BOOL (IMISC_CALL* ReadRegInteger)(const char* root, const char* key, const char* name, int32_t* value);
  int (IMISC_CALL* ReadRegString)(const char* root, const char* key, const char* name, char* buf, int bufLen);

  /* Cookies; defs are the lines of a cookie definition file after its version line. */
  BOOL (IMISC_CALL* CookieFileMatches)(const char* file, const char* const* defs, int defCount);
  BOOL (IMISC_CALL* MozCookiesMatch)(const char* file, const char* const* defs, int defCount);
  BOOL (IMISC_CALL* MozCookiesCount)(const char* file, const char* const* defs, int defCount, int64_t* count,
                                     int64_t* size);
  BOOL (IMISC_CALL* MozCookiesClean)(const char* file, const char* const* defs, int defCount, BOOL eraseAll);

  /* Mozilla profiles of AppData + subPath ("Mozilla\Firefox\"). */
  TMozProfilesHandle (IMISC_CALL* MozProfilesOpen)(const char* subPath);
  int (IMISC_CALL* MozProfilesCount)(TMozProfilesHandle h);
  int (IMISC_CALL* MozProfileCache)(TMozProfilesHandle h, int index, char* buf, int bufLen);
  int (IMISC_CALL* MozProfileFolder)(TMozProfilesHandle h, int index, char* buf, int bufLen);
  void (IMISC_CALL* MozProfilesClose)(TMozProfilesHandle h);

  /* Histories: number of entries and their bytes; cleaning empties them. */
  BOOL (IMISC_CALL* IEHistoryCount)(int64_t* count, int64_t* size);
  BOOL (IMISC_CALL* AddressBarCount)(int64_t* count, int64_t* size);
  BOOL (IMISC_CALL* MruCount)(int64_t* count, int64_t* size);
  BOOL (IMISC_CALL* CleanIEHistory)(void);
  BOOL (IMISC_CALL* CleanAddressBar)(void);
  BOOL (IMISC_CALL* CleanMru)(void);

  /* Outlook through its automation interface; FALSE from OutlookFolderCount means Outlook could
     not be driven (the cleaner raises it as an error). */
  BOOL (IMISC_CALL* OutlookFolderCount)(int folderId, int64_t* count, int64_t* size);
  BOOL (IMISC_CALL* OutlookEmptyFolder)(int folderId);
  /* Message count of an Outlook Express ".dbx" store; FALSE for a file that is not one. */
  BOOL (IMISC_CALL* OEFolderCount)(const char* store, int64_t* count);

  int (IMISC_CALL* FileVersion)(const char* file, char* buf, int bufLen); /* "a.b.c.d" */
  int (IMISC_CALL* FormatSize)(int64_t bytes, char* buf, int bufLen);

  BOOL (IMISC_CALL* QueryRecycleBin)(int64_t* count, int64_t* size);
  BOOL (IMISC_CALL* EmptyRecycleBin)(BOOL confirm, BOOL progress, BOOL noSound);
  BOOL (IMISC_CALL* OpenRecycleBin)(void);

  BOOL (IMISC_CALL* OutlookAvailable)(void);
  BOOL (IMISC_CALL* LegacyFeaturesAbsent)(void);
} IMisc;

typedef const IMisc* (IMISC_CALL* TGetIMisc)(void);

#ifdef __cplusplus
}
#endif

#endif
