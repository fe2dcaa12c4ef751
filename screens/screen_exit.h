// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a configuration screen was left.

namespace zambbs {

enum class ScreenExit { kEnter, kQuit };

}  // namespace zambbs
