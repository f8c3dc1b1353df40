// The form generator's program (FormGen.cpp).
#include "FormGen.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return formGenMain(argc, argv);
}
