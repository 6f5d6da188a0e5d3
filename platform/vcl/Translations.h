// SPDX-License-Identifier: GPL-3.0-or-later
// The user's language for the texts the program and the layer add to what the layouts show
// (accessible names, tooltips, the player's messages); captions are never translated.
//
// The program embeds its translations as Qt translation files under ":/i18n", one per text
// domain and language, named <domain>_<language>.qm (a domain's name holds no "_"). At start-up
// the layer installs those of the user's locale, so the program's code need not know of them.
// A text of a stored layout (a control's hint) is looked up in the context of the layout's form,
// under the name the layout gives it (Form1, InfoForm); a text with no translation stays as it is.
// Private to the layer.
#pragma once
#include <QLocale>
#include <QString>
#include <string>

class TComponent;

// Installs the translations for `locale`, replacing those this function installed before.
void InstallTranslations(const QLocale& locale = QLocale());

// `text`, an ANSI text of the layout that `component` belongs to, in the user's language.
QString LayoutText(const TComponent& component, const std::string& text);
