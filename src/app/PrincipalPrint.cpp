// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's print commands.
#include "app/Principal.h"

void TPrincipalForm::Image14Click() {}
void TPrincipalForm::Image22Click() {}
