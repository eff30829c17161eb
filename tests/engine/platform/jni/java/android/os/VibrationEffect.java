package android.os;

import java.util.Arrays;

// Stand-in for android.os.VibrationEffect (API level 26): an effect describes
// the factory call that made it, argument types included. The int and Long
// overloads do not exist on Android; they catch a bridge that sends the wrong
// Java type, since Java would pick them.
public class VibrationEffect {
    private final String made;

    private VibrationEffect(String made) {
        this.made = made;
    }

    public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
        if (org.ostra.test.RecordingVibrator.oneShotFailure != null)
            throw new IllegalStateException(org.ostra.test.RecordingVibrator.oneShotFailure);
        return new VibrationEffect("createOneShot(long " + milliseconds + ", int " + amplitude + ")");
    }

    public static VibrationEffect createOneShot(int milliseconds, int amplitude) {
        return new VibrationEffect("createOneShot(int " + milliseconds + ", int " + amplitude + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int repeat) {
        return new VibrationEffect("createWaveform(long[] " + Arrays.toString(timings) + ", int " + repeat + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int[] amplitudes, int repeat) {
        return new VibrationEffect("createWaveform(long[] " + Arrays.toString(timings) + ", int[] "
                + Arrays.toString(amplitudes) + ", int " + repeat + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, long repeat) {
        return new VibrationEffect("createWaveform(long[] " + Arrays.toString(timings) + ", long " + repeat + ")");
    }

    @Override
    public String toString() {
        return made;
    }
}
