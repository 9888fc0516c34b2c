#include "app/web_module_loader_gtk.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/executable.h"

WebModuleLoader::~WebModuleLoader() {
  if (m_module) m_module->Shutdown();
  m_files.Remove();
}

void WebModuleLoader::RemoveForTermination(uint32_t updateWaitMs) {
  if (m_module) m_module->AbandonUpdate(updateWaitMs);
  m_files.Remove();
}

WebModule* WebModuleLoader::Get() {
  if (m_tried) return m_module;
  // Set before the attempt, so a failed load is not retried: later calls return the null m_module
  // at once.
  m_tried = true;
  // Without the directory the web half may still load from memory; the
  // game pages then get no bridge.
  m_files.Create();
  std::string why;
  void* handle = m_files.OpenModule(&why);
  // A null handle skips dlsym, so a null entry covers both failures and handle tells them apart in
  // the message.
  auto* entry = handle ? reinterpret_cast<WebModule* (*)()>(::dlsym(handle, kWebModuleEntry)) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "launcher: cannot load the web module (%s); pages cannot be shown\n",
                 handle ? "no entry point" : why.c_str());
    return nullptr;
  }
  if (m_files.BridgeDirectory().empty())
    std::fprintf(stderr, "launcher: cannot write the script bridge; game pages run without it\n");
  m_module = entry();
  m_module->Init(ExecutableFileName(), m_files.BridgeDirectory());
  return m_module;
}
