/*
 * twinbane_plugin.h - the interface between Twinbane and its plug-ins.
 *
 * A plug-in is a shared library (*.so) in a subfolder of a "Plugins" folder: the one in
 * Twinbane's data folder (<prefix>/share/twinbane/Plugins/<subfolder>/) or the one in the
 * user's data folder ($XDG_DATA_HOME/twinbane/Plugins/<subfolder>/). Libraries lying
 * directly in "Plugins" and libraries in deeper folders are not loaded.
 *
 * A plug-in is a comparer (it adds a duplicate criterion of its own to a scan), a viewer
 * (it shows files inside the file viewer's plug-in panel), or both. Twinbane looks up
 * each export below by its exact name; every export except TwinbanePlugin and
 * GetTwinbaneVersion is optional (a missing one does nothing, answers false or answers
 * an empty string; without ShowPluginProperties the plug-in has no Settings button).
 *
 * Strings are null-terminated UTF-8. Strings that Twinbane passes are valid only during
 * the call. Strings that a plug-in returns are copied by Twinbane at once and never
 * freed: return a string literal or a buffer that the plug-in owns and keeps valid until
 * its next call of the same export.
 *
 * Threads: every export runs in the program's main (GUI) thread, except PluginCompare,
 * which runs in the scanning thread (one call at a time), and Terminate, which can come
 * from either thread, possibly while PluginCompare runs.
 *
 * Licence: this header may be used by plug-ins under any licence.
 */
#ifndef TWINBANE_PLUGIN_H
#define TWINBANE_PLUGIN_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version this header describes. GetTwinbaneVersion returns it. Twinbane
 * refuses a plug-in whose answer is less than "0.8.2" in byte-wise string comparison. */
#define TWINBANE_PLUGIN_INTERFACE_VERSION "0.8.2"

#if defined(__GNUC__)
#define TWINBANE_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define TWINBANE_PLUGIN_EXPORT
#endif

/*
 * The host table handed to TwinbaneHostInit: reading and writing values of Twinbane's
 * settings store. A key path is the KeyPath that LoadSettings or SaveSettings received,
 * optionally followed by subkeys of the plug-in's own, separated by backslashes
 * ("<KeyPath>\\Similar images"). Call these functions only from the main thread, and only
 * during LoadSettings, SaveSettings, LoadDefaultSettings or ShowPluginProperties.
 */
typedef struct TwinbaneHostApi {
  /* sizeof(TwinbaneHostApi) as Twinbane knows it; fields beyond it do not exist. */
  uint32_t struct_size;

  /* Reads a 32-bit integer value. False (and *value untouched) when the value does not
   * exist or is of another type. */
  bool (*ReadInteger)(const char* key_path, const char* name, int32_t* value);
  /* Writes a 32-bit integer value, creating the key when needed. */
  bool (*WriteInteger)(const char* key_path, const char* name, int32_t value);

  /* Reads a string value: copies at most capacity - 1 bytes and a terminating zero into
   * buffer (nothing when capacity is 0) and returns the length of the whole value in
   * bytes without the zero, or -1 when the value does not exist or is of another type.
   * Call it with capacity 0 to learn the size first. */
  int32_t (*ReadString)(const char* key_path, const char* name, char* buffer, int32_t capacity);
  /* Writes a string value. */
  bool (*WriteString)(const char* key_path, const char* name, const char* value);

  /* Reads a binary value: copies at most capacity bytes and returns the size of the
   * whole value, or -1 when it does not exist or is of another type. */
  int32_t (*ReadBinary)(const char* key_path, const char* name, void* buffer, int32_t capacity);
  /* Writes a binary value of size bytes. */
  bool (*WriteBinary)(const char* key_path, const char* name, const void* data, int32_t size);

  /* Deletes a value; false when it did not exist. */
  bool (*DeleteValue)(const char* key_path, const char* name);
} TwinbaneHostApi;

/* Types of the exports, for hosts and for plug-ins that look them up themselves. */
typedef bool (*TwinbanePluginFunc)(void);
typedef const char* (*TwinbaneGetTwinbaneVersionFunc)(void);
typedef const char* (*TwinbaneGetPluginInfoFunc)(const char* key);
typedef bool (*TwinbanePluginCompareFunc)(const char* file_name1, const char* file_name2);
typedef void (*TwinbaneShowPluginPropertiesFunc)(void);
typedef void (*TwinbaneLoadSettingsFunc)(const char* key_path);
typedef void (*TwinbaneSaveSettingsFunc)(const char* key_path);
typedef void (*TwinbaneLoadDefaultSettingsFunc)(void);
typedef void (*TwinbaneTerminateFunc)(void);
typedef void (*TwinbanePrepareFunc)(void);
typedef bool (*TwinbaneViewFileFunc)(void* parent_window, const char* file_name);
typedef void (*TwinbaneStopViewFunc)(void);
typedef const char* (*TwinbaneGetPluginExtensionsFunc)(void);
typedef void (*TwinbaneResizeFunc)(void);
typedef void (*TwinbaneHostInitFunc)(const TwinbaneHostApi* host);

#ifndef TWINBANE_HOST
/* The exports, declared here so that a plug-in's definitions are checked against them.
 * Define only those the plug-in needs. */

/* Called once while loading: true accepts the library as a plug-in. */
TWINBANE_PLUGIN_EXPORT bool TwinbanePlugin(void);

/* Called once while loading: the interface version the plug-in is written for; return
 * TWINBANE_PLUGIN_INTERFACE_VERSION. */
TWINBANE_PLUGIN_EXPORT const char* GetTwinbaneVersion(void);

/* Information by key: "name" (display name, unique among the installed plug-ins),
 * "comparer" ("1" when it compares files), "viewer" ("1" when it shows files), "author",
 * "version", "description", "tbc" ("1" or anything else). Only the exact text "1" counts
 * as set. Return "" for a key the plug-in does not know. */
TWINBANE_PLUGIN_EXPORT const char* GetPluginInfo(const char* key);

/* Comparer: true when the two files (full paths) are duplicates by the plug-in's
 * criterion. Scanning thread. */
TWINBANE_PLUGIN_EXPORT bool PluginCompare(const char* file_name1, const char* file_name2);

/* Shows the plug-in's own settings dialog (modal). Without this export the plug-in has
 * no Settings button. */
TWINBANE_PLUGIN_EXPORT void ShowPluginProperties(void);

/* Settings: read or write the plug-in's values below key_path (see TwinbaneHostApi). */
TWINBANE_PLUGIN_EXPORT void LoadSettings(const char* key_path);
TWINBANE_PLUGIN_EXPORT void SaveSettings(const char* key_path);
/* Puts the plug-in's settings back to their defaults. */
TWINBANE_PLUGIN_EXPORT void LoadDefaultSettings(void);

/* Just before each scan starts (main thread): clear per-scan caches here. */
TWINBANE_PLUGIN_EXPORT void Prepare(void);
/* A running scan is being stopped: return from PluginCompare soon. Either thread. */
TWINBANE_PLUGIN_EXPORT void Terminate(void);

/* Viewer: the extensions it shows, without dots, separated by single blanks
 * ("pdf ps"). */
TWINBANE_PLUGIN_EXPORT const char* GetPluginExtensions(void);
/* Viewer: show the file (full path) inside parent_window, which is a QWidget* of the
 * viewer's plug-in panel (Qt 5). True when the plug-in now shows the file. */
TWINBANE_PLUGIN_EXPORT bool ViewFile(void* parent_window, const char* file_name);
/* Viewer: the panel was resized; follow its new size. */
TWINBANE_PLUGIN_EXPORT void Resize(void);
/* Viewer: the viewer is closing while the plug-in shows a file. */
TWINBANE_PLUGIN_EXPORT void StopView(void);

/* Optional: called right after the plug-in is accepted, with the host table. The table
 * stays valid while the program runs. */
TWINBANE_PLUGIN_EXPORT void TwinbaneHostInit(const TwinbaneHostApi* host);
#endif /* TWINBANE_HOST */

#ifdef __cplusplus
}
#endif

#endif /* TWINBANE_PLUGIN_H */
