// One slider per parameter of the frei0r filter, built from parameters.js.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut
import 'parameters.js' as Fractalume

Item {
    width: 350
    height: 40 + 30 * Fractalume.parameters.length

    Component.onCompleted: {
        if (filter.isNew) {
            Fractalume.parameters.forEach(function (parameter) {
                filter.set(parameter.name, parameter['default']);
            });
            filter.savePreset(preset.parameters);
        }
        showSliders();
    }

    // The sliders take the filter's values when they are made, so they are made (again) after
    // the defaults or a preset are in place.
    function showSliders() {
        sliders.model = 0;
        sliders.model = Fractalume.parameters.length;
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8

        RowLayout {
            Label {
                text: qsTr('Preset')
                Layout.minimumWidth: 90
                horizontalAlignment: Text.AlignRight
            }

            Shotcut.Preset {
                id: preset

                parameters: Fractalume.names()
                Layout.fillWidth: true
                onPresetSelected: showSliders()
            }
        }

        Repeater {
            id: sliders

            model: 0

            RowLayout {
                property var parameter: Fractalume.parameters[index]

                Label {
                    text: parameter.name
                    Layout.minimumWidth: 90
                    horizontalAlignment: Text.AlignRight
                }

                Shotcut.SliderSpinner {
                    id: slider

                    Layout.fillWidth: true
                    minimumValue: parameter.minimum
                    maximumValue: parameter.maximum
                    decimals: 3
                    stepSize: 0.001
                    value: filter.getDouble(parameter.name)
                    onValueChanged: filter.set(parameter.name, value)
                }

                Shotcut.UndoButton {
                    onClicked: slider.value = parameter['default']
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
