// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

class TPrincipalForm;
class TMultipleForm;
class TQuickReportImage;
class TInformationForm;
class TViewForm;
class TProposForm;

// The program's six windows, created once at start in this order and kept for the whole run.
// Each window reaches the others through these references, which are set as each window is
// created (a window not created, as in a test that builds one window alone, is nullptr).
struct TProgramForms {
    TPrincipalForm* PrincipalForm = nullptr;
    TMultipleForm* MultipleForm = nullptr;
    TQuickReportImage* QuickReportImage = nullptr;
    TInformationForm* InformationForm = nullptr;
    TViewForm* ViewForm = nullptr;
    TProposForm* ProposForm = nullptr;
};

// The one set of references of the running program.
TProgramForms& Forms();
