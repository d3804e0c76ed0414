#pragma once
// The pictures of the window: the button pictures and the window icon,
// drawn by data/pictures/draw_pictures.py and built into the program.
#include <QIcon>

#include "app/Platform.h"

QIcon PictureIcon(ButtonPicture picture);
QIcon WindowIcon();
