#include "cli/CliHost.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "engine/AppState.h"

namespace vantrel {

namespace {

volatile std::sig_atomic_t g_interrupts = 0;

void OnInterrupt(int) {
  if (g_interrupts > 0) _exit(130);
  g_interrupts = 1;
}

}  // namespace

CliHost::CliHost(AppState& state) : state_(state), status_to_terminal_(isatty(STDERR_FILENO)) {}

CliHost::~CliHost() {
  if (status_shown_) {
    ClearStatusLine();
    std::fflush(stderr);
  }
}

void CliHost::InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

void CliHost::ClearStatusLine() {
  if (status_shown_) std::fputs("\r\033[K", stderr);
  status_shown_ = false;
}

void CliHost::DrawStatusLine() {
  if (!status_to_terminal_) return;
  std::fputs(("\r\033[K" + status[0] + " |" + status[1]).c_str(), stderr);
  std::fflush(stderr);
  status_shown_ = true;
}

void CliHost::log(const std::string& text) {
  if (status_shown_) {
    ClearStatusLine();
    std::fflush(stderr);
  }
  std::cout << text << '\n';
  if (status_to_terminal_) {
    std::cout.flush();
    DrawStatusLine();
  }
}

void CliHost::slog(const std::string& text, int panel) {
  PlainHost::slog(text, panel);
  DrawStatusLine();
}

void CliHost::HandBack() {
  if (g_interrupts > 0 && cancel_enabled) state_.CancelRequested = true;
}

bool CliHost::Interrupted() {
  return g_interrupts > 0;
}

}  // namespace vantrel
