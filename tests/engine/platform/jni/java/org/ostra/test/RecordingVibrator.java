package org.ostra.test;

import android.os.VibrationEffect;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

// The vibrator service of the stand-in device: it records every call, with
// the Java types it arrived as, and fails where the test says. The overloads
// taking int exist to catch a long sent as an int.
public class RecordingVibrator {
    public static final RecordingVibrator service = new RecordingVibrator();
    public static boolean hasVibrator = true;
    public static String oneShotFailure = null;
    public static String patternFailure = null;
    private static final List<String> calls = new ArrayList<>();

    public static void record(String call) {
        synchronized (calls) {
            calls.add(call);
        }
    }

    // The device for the next test: API level, a vibrator, failures off.
    public static void reset(int sdk) {
        android.os.Build.VERSION.SDK_INT = sdk;
        hasVibrator = true;
        oneShotFailure = null;
        patternFailure = null;
        synchronized (calls) {
            calls.clear();
        }
    }

    public static void removeVibrator() {
        hasVibrator = false;
    }

    public static void failOneShots(String message) {
        oneShotFailure = message;
    }

    public static void failPatterns(String message) {
        patternFailure = message;
    }

    // The calls so far, one a line, and forgets them.
    public static String take() {
        synchronized (calls) {
            String s = String.join("\n", calls);
            calls.clear();
            return s;
        }
    }

    public boolean hasVibrator() {
        record("hasVibrator()");
        return hasVibrator;
    }

    public void vibrate(long milliseconds) {
        record("vibrate(long " + milliseconds + ")");
        if (oneShotFailure != null) throw new SecurityException(oneShotFailure);
    }

    public void vibrate(int milliseconds) {
        record("vibrate(int " + milliseconds + ")");
    }

    public void vibrate(long[] pattern, int repeat) {
        record("vibrate(long[] " + Arrays.toString(pattern) + ", int " + repeat + ")");
        if (patternFailure != null) throw new IllegalArgumentException(patternFailure);
    }

    public void vibrate(VibrationEffect effect) {
        record("vibrate(" + effect + ")");
        if (patternFailure != null && effect.toString().startsWith("createWaveform"))
            throw new IllegalArgumentException(patternFailure);
    }

    public void vibrate(Object anything) {
        record("vibrate(Object " + anything + ")");
    }

    public void cancel() {
        record("cancel()");
    }
}
