// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's commands that open the other windows.
#include "app/Principal.h"

void TPrincipalForm::Image29Click() {}
void TPrincipalForm::Image30Click() {}
void TPrincipalForm::Image26Click() {}
void TPrincipalForm::Image18Click() {}
