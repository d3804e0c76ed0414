#pragma once
// The Qt Widgets backend of the platform layer: each control is a real
// widget, dialogs are Qt's own, and the message loop is Qt's event loop.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Platform.h"

class QScrollArea;
class QWidget;
class QtMainWidget;

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

class QtPlatform : public PlatformLayer {
public:
  QtPlatform();
  ~QtPlatform() override;

  TopLevelWindow& Window() override;
  Label* CreateLabel(Control* parent, const std::string& name) override;
  Button* CreateButton(Control* parent, const std::string& name) override;
  Shape* CreateShape(Control* parent, const std::string& name) override;
  Panel* CreateGroupBox(Control* parent, const std::string& name) override;
  Panel* CreatePanel(Control* parent, const std::string& name) override;
  RichTextBox* CreateRichTextBox(Control* parent, const std::string& name) override;
  std::unique_ptr<FileOpenDialog> CreateFileOpenDialog() override;

  using PlatformLayer::AskYesNo;
  using PlatformLayer::ShowMessage;
  void ShowMessage(const std::string& text, MessageKind kind) override;
  void ShowError(const std::string& title, const std::string& text) override;
  bool AskForText(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  bool AskYesNo(const std::string& title, const std::string& text,
                DefaultAnswer defaultAnswer) override;
  int Run() override;

  // The next open dialog answers with this file at once, without showing
  // (a quest named on the command line is loaded as if chosen there).
  void ChooseNextOpenDialogFile(const std::string& fileName) { PresetFile = fileName; }
  std::optional<std::string> TakePresetFile();

  // The real window, for tests and screenshots.
  QWidget* MainWidget() const;
  // The widget that shows a control; nullptr for one of another platform.
  QWidget* WidgetOf(const Control* control) const;

  // Hooks of the desktop player, each run through Deliver.
  // A quest map file dropped onto the window.
  std::function<void(const std::string& fileName)> OnFileDropped;
  // The window's caption was set (also to the text it had).
  std::function<void(const std::string& caption)> OnCaptionSet;
  // A label's caption was set: the label's widget and its new caption.
  std::function<void(QWidget* label, const std::string& caption)> OnLabelCaptionSet;

  // The wheel turned with Ctrl held over the window: steps up (> 0) or down.
  std::function<void(int steps)> OnZoomWheel;

  // --- How the window is shown; none of it changes what the window's logic
  // sees (Bounds() stays as it was set).
  //
  // The window opens at its client size and may be enlarged: the story, the
  // panel and the answer box grow with it, the button band stays. At that
  // size and a zoom of 1 every control is exactly where it was put.
  // Text size of the story, the panel and the answers; 1 as designed.
  void SetZoom(double zoom);
  double Zoom() const { return TextZoom; }
  // The dark colour scheme, or the light one the window was designed in.
  void SetDarkColours(bool dark);
  bool DarkColours() const { return Dark; }
  // What a colour of the window's logic is drawn as in the current scheme:
  // for texts, and for filled shapes.
  QColor TextColour(RgbColor colour) const;
  QColor ShapeColour(RgbColor colour) const;
  // Show() centres the window unless its place was restored before.
  void KeepWindowPlace() { CentreOnShow = false; }
  bool CentresOnShow() const { return CentreOnShow; }
  // The scroll area that shows a group box's contents or a label on the
  // window; nullptr for other controls.
  QScrollArea* ScrollerOf(const Control* control) const;

  // For the backend's controls: where the window's logic put a control, and
  // telling the layout that a control's place, size or content changed.
  void PlaceControl(const Control* control, const Rect& bounds);
  Rect DesignBounds(const Control* control) const;
  void ControlChanged(const Control* control);
  // Everything placed afresh (the window was resized, the zoom changed).
  void Arrange();
  void SetDesignSize(int width, int height);
  // The height a label needs at the given width, as it lays out its text.
  static int LabelHeight(QWidget* label, int width);

private:
  struct Placement {
    Rect Design;
    Control* Parent = nullptr;
    QWidget* Outer = nullptr; // what is moved: the widget, or its scroll area
    QScrollArea* Scroller = nullptr;
    QWidget* Content = nullptr; // a group box's scrolled contents
    bool IsLabel = false;
    bool IsGroup = false;
    // The label's last measure: a group is laid out after every change to
    // any of its labels, and most changes leave the others' texts alone.
    QString MeasuredText;
    QFont MeasuredFont;
    int MeasuredWidth = -1;
    int MeasuredHeight = 0;
  };
  int MeasuredHeight(const Control* label, int width);
  bool Identity() const;
  QRect GrownRect(const std::string& name, const Rect& design) const;
  void ArrangeOne(const Control* control);
  void ArrangeGroup(const Control* group);
  void ArrangeScrolledLabel(const Control* label, const QRect& rect);
  void RestyleAll();

  QWidget* ParentWidget(Control* parent) const;
  template <class T> T* Keep(std::unique_ptr<T> control, QWidget* widget);

  std::unique_ptr<class QtTopLevelWindow> MainWindow;
  std::vector<std::unique_ptr<Control>> Controls;
  std::map<const Control*, QWidget*> Widgets;
  std::optional<std::string> PresetFile;
  std::unique_ptr<class QtKeyFilter> KeyFilter;
  std::map<const Control*, Placement> Places;
  int DesignWidth = 0;
  int DesignHeight = 0;
  double TextZoom = 1.0;
  bool Dark = false;
  bool CentreOnShow = true;
  bool Arranging = false;
};
