// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's conversion, PDF and clipboard commands.
#include "app/Principal.h"

void TPrincipalForm::Image20Click() {}
void TPrincipalForm::Image23Click() {}
void TPrincipalForm::Image16Click() {}
void TPrincipalForm::Image4Click() {}
void TPrincipalForm::Image32Click() {}
void TPrincipalForm::Image5Click() {}
void TPrincipalForm::Image7Click() {}
void TPrincipalForm::Image9Click() {}
void TPrincipalForm::Image10Click() {}
