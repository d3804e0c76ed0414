#pragma once
// How the window is shown, in a "Вид" menu in the button band: text zoom,
// full screen, the reading view, the colour scheme, help and the about box;
// also the keys that scroll the story. Size, place, zoom, the reading view
// and colours are kept in the user's settings between runs. None of it changes what a game does.
#include <QList>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QString>
#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QTextEdit;
class QToolButton;
class PlayerWindow;
class QtPlatform;

class ViewMenu : public QObject {
public:
  enum class Colours { System, Light, Dark };

  // Restores what the settings hold; call before the window is shown.
  ViewMenu(QtPlatform& Platform, PlayerWindow& Form);
  ~ViewMenu() override;

  // Keeps size, place, zoom and colours for the next run.
  void SaveSettings();

  // One step of zoom up (> 0) or down (< 0) per unit; 0 back to the design.
  void ZoomBy(int Steps);
  void SetColours(Colours Choice);
  Colours ColourChoice() const { return Choice; }
  void ToggleFullScreen();
  void ShowHelp();
  void ShowAbout();

  QToolButton* MenuButton = nullptr;
  QMenu* Menu = nullptr;
  QAction* ZoomInAction = nullptr;
  QAction* ZoomOutAction = nullptr;
  QAction* ZoomResetAction = nullptr;
  QAction* FullScreenAction = nullptr;
  // The reading view (PlayerWindow::SetReadingView), kept with the settings.
  QAction* ReadingAction = nullptr;
  QAction* SystemColoursAction = nullptr;
  QAction* LightColoursAction = nullptr;
  QAction* DarkColoursAction = nullptr;
  QAction* HelpAction = nullptr;
  QAction* AboutAction = nullptr;
  // After the colour scheme changed.
  std::function<void()> OnColoursChanged;

private:
  void CreateActions();
  void AddStoryScrolling();
  void ApplyColours();
  QTextEdit* Story() const;

  QtPlatform& Platform;
  PlayerWindow& Form;
  Colours Choice = Colours::System;
  QPalette SystemPalette; // the palette Qt started with, for the light scheme
  int ZoomStep = 0;       // index into the zoom steps, 0 at the design size
  bool WasMaximized = false;
};

// The palette of the dark scheme.
QPalette DarkPalette();

// Where a window whose frame was at Frame reopens, given the screens' free
// areas (the primary one first): where it was when its title bar and at
// least half of it are on one screen; else moved onto the screen that shows
// the most of it, wholly, or centred on the primary screen when none shows
// any. Its size is kept wherever it fits.
QRect PlaceOnScreens(const QRect& Frame, const QList<QRect>& Screens);
