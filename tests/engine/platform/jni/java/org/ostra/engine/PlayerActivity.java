package org.ostra.engine;

import org.ostra.test.RecordingVibrator;

// Stand-in for the engine's Android activity: the running one sits in a static
// field and hands out the vibrator service by name.
public class PlayerActivity {
    public static PlayerActivity currentActivity = new PlayerActivity();

    public Object getSystemService(String name) {
        RecordingVibrator.record("getSystemService(java.lang.String \"" + name + "\")");
        return "vibrator".equals(name) ? RecordingVibrator.service : null;
    }
}
