#pragma once
// The Qt Widgets backend of the platform layer: each control is a real
// widget, dialogs are Qt's own, and the message pump is Qt's event loop.
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Platform.h"

class QWidget;
class TQtMainWidget;

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

class TQtPlatform : public TPlatform {
public:
  TQtPlatform();
  ~TQtPlatform() override;

  TWindow& Window() override;
  TLabel* CreateLabel(TControl* parent, const std::string& name) override;
  TButton* CreateButton(TControl* parent, const std::string& name) override;
  TShape* CreateShape(TControl* parent, const std::string& name) override;
  TPanel* CreateGroupBox(TControl* parent, const std::string& name) override;
  TPanel* CreatePanel(TControl* parent, const std::string& name) override;
  TRichEdit* CreateRichEdit(TControl* parent, const std::string& name) override;
  std::unique_ptr<TOpenDialog> CreateOpenDialog() override;

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& title, const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  void ProcessMessages() override;
  int Run() override;

  // The next open dialog answers with this file at once, without showing
  // (a quest named on the command line is loaded as if chosen there).
  void ChooseNextOpenDialogFile(const std::string& fileName) { PresetFile = fileName; }
  std::optional<std::string> TakePresetFile();

  // The real window, for tests and screenshots.
  QWidget* MainWidget() const;
  // The widget that shows a control; nullptr for one of another platform.
  QWidget* WidgetOf(const TControl* control) const;

  // Hooks of the desktop player, each run through Deliver.
  // A quest map file dropped onto the window.
  std::function<void(const std::string& fileName)> OnFileDropped;
  // The window's caption was set (also to the text it had).
  std::function<void(const std::string& caption)> OnCaptionSet;
  // A label's caption was set: the label's widget and its new caption.
  std::function<void(QWidget* label, const std::string& caption)> OnLabelCaptionSet;

private:
  QWidget* ParentWidget(TControl* parent) const;
  template <class T> T* Keep(std::unique_ptr<T> control, QWidget* widget);

  std::unique_ptr<class TQtWindow> MainWindow;
  std::vector<std::unique_ptr<TControl>> Controls;
  std::map<const TControl*, QWidget*> Widgets;
  std::optional<std::string> PresetFile;
  std::unique_ptr<class TQtKeyFilter> KeyFilter;
};
