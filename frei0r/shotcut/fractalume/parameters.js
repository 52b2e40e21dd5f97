.pragma library
// The frei0r filter's parameters in its own order, as the MLT properties Shotcut sets, with the
// plugin's names, ranges and defaults. The array is plain JSON so that the tests can read it.
var parameters = [
    {"name": "Lucy", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "Tile Shuffle", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "Hue", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "Beat Pulse", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "Fly-Eye", "minimum": 0, "maximum": 1, "default": 0.5},
    {"name": "Dir Blur", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "Blur Vibe", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "Cell Spin", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "HBars Count", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "HBars Level", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "HBars Speed", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "VBars Count", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "VBars Level", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "VBars Speed", "minimum": 0, "maximum": 1, "default": 0},
    {"name": "Trails", "minimum": 0, "maximum": 1, "default": 0}
];

function names() {
    return parameters.map(function (parameter) { return parameter.name; });
}
