// The image generator's program (ImageGen.cpp).
#include "ImageGen.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return imageGenMain(argc, argv);
}
