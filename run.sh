#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 and LV2 bundles where Linux hosts
# look for them (~/.vst3, ~/.lv2) and opens the Standalone application.
set -euo pipefail
cd "$(dirname "$0")"
scripts/packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_BENCH=OFF
cmake --build build --target NorrikMasteringModule_VST3 NorrikMasteringModule_LV2 NorrikMasteringModule_Standalone
artefacts=build/NorrikMasteringModule_artefacts/Release
mkdir -p ~/.vst3 ~/.lv2
rm -rf ~/.vst3/NorrikMasteringModule.vst3 ~/.lv2/NorrikMasteringModule.lv2
cp -r "$artefacts/VST3/NorrikMasteringModule.vst3" ~/.vst3/
cp -r "$artefacts/LV2/NorrikMasteringModule.lv2" ~/.lv2/
exec "$artefacts/Standalone/NorrikMasteringModule"
