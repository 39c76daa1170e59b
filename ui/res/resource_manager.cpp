#include "ui/res/resource_manager.h"

#include "ui/res/program_resources.h"

namespace ui {

QString TResourceManager::GetString(int resNr) { return programResources().string(resNr); }

QImage TResourceManager::GetResourceAsBMP(int resNr) { return programResources().image(resNr); }

QImage TResourceManager::GetResourceAsJpeg(int resNr) { return programResources().image(resNr); }

QImage TResourceManager::GetResourceAsPNG(int resNr) { return programResources().image(resNr); }

}  // namespace ui
