// SPDX-License-Identifier: GPL-3.0-or-later
// The loader of stored layouts: text in the classic form-file syntax,
//   object Form1: TForm1
//     Caption = '0'
//     Font.Name = #65325#65331' '#12468#12471#12483#12463
//     BorderIcons = [biSystemMenu]
//     OnCreate = FormCreate
//     object Panel1: TPanel ... end
//   end
// Components are created by class name, owned by the root and parented to the enclosing control;
// fields and handlers are bound by name through the root's TPublished table. An unknown class,
// property or handler raises ELayoutError naming the file and line.
#pragma once
#include <functional>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/winbase/sysutils.h"

class TPublished;

class ELayoutError : public Exception {
 public:
  using Exception::Exception;
};

// Reads `text` into `root`; `fileName` names it in errors.
void LoadLayout(TComponent* root, const TPublished& published, const std::string& text,
                const std::string& fileName);
// Reads the layout from a file or Qt resource path (":/app/Unit1.dfm").
void LoadLayoutResource(TComponent* root, const TPublished& published, const std::string& path);
